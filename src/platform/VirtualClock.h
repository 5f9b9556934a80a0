#pragma once

#include <cstdint>

#include "platform/Clock.h"

namespace orvexa::platform {

// Virtual time for tests and simulations. Time stands still until code sleeps
// or reads the high-resolution counter, so a 2000 ms time-out costs no wall
// time and every window is exact. Time is kept in 100 ns units; the counter
// runs at 10 MHz and each read of it moves time on by one count, so a
// busy-wait on the counter ends.
class VirtualClock final : public Clock {
 public:
  static constexpr std::int64_t kFrequency = 10'000'000;

  explicit VirtualClock(std::uint32_t startTick = 0);

  std::uint32_t TickCount() override;
  void Sleep(std::uint32_t milliseconds) override;
  std::int64_t HighResCounter() override;
  std::int64_t HighResFrequency() override;

  // Moves time on without a sleep by the code under test.
  void AdvanceMs(std::uint32_t milliseconds);
  void AdvanceTicks(std::int64_t counts);
  // Time in counter units since the clock was made.
  std::int64_t Now() const { return now_; }
  // How far one read of the counter moves time (default one count).
  void SetCounterReadStep(std::int64_t counts) { counterReadStep_ = counts; }

 private:
  std::uint32_t startTick_;
  std::int64_t now_ = 0;
  std::int64_t counterReadStep_ = 1;
};

}  // namespace orvexa::platform
