/*
 * Checks a clock that moves when told to sleep or when its counter is read, so code that waits can
 * be tested without real waiting.
 */
#include <gtest/gtest.h>

#include "platform/VirtualClock.h"

namespace orvexa::platform {
namespace {

TEST(VirtualClockTest, SleepMovesTheTickCountAndTheCounterTogether) {
  VirtualClock clock(100);
  const std::int64_t before = clock.Now();
  clock.Sleep(25);
  EXPECT_EQ(clock.TickCount(), 125u);
  EXPECT_EQ(clock.Now() - before, 25 * VirtualClock::kFrequency / 1000);
}

TEST(VirtualClockTest, TickCountWrapsAt32Bits) {
  VirtualClock clock(0xFFFFFFF0u);
  const std::uint32_t start = clock.TickCount();
  clock.Sleep(0x20);
  EXPECT_EQ(clock.TickCount(), 0x10u);
  EXPECT_EQ(clock.TickCount() - start, 0x20u);  // the unsigned difference survives the wrap
}

TEST(VirtualClockTest, EachCounterReadMovesTimeOnSoBusyWaitsEnd) {
  VirtualClock clock;
  const std::int64_t first = clock.HighResCounter();
  EXPECT_EQ(clock.HighResCounter(), first + 1);
  clock.SetCounterReadStep(5);
  // A read returns the counter and then adds the step: the second read leaves first + 2, and this
  // one, with a step of 5, leaves first + 7.
  clock.HighResCounter();
  EXPECT_EQ(clock.HighResCounter(), first + 7);
  EXPECT_EQ(clock.HighResFrequency(), 10'000'000);
}

}  // namespace
}  // namespace orvexa::platform
