/*
 * Takes its readings from std::chrono::steady_clock, so they never run backwards and two of them
 * can be subtracted to give a duration.
 */
#include "platform/SteadyClock.h"

#include <chrono>
#include <thread>

namespace orvexa::platform {

namespace {
using Steady = std::chrono::steady_clock;
}

std::uint32_t SteadyClock::TickCount() {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now().time_since_epoch());
  // The cast keeps the low 32 bits, so the tick wraps to 0 after 2^32 ms, about 49.7 days.
  return static_cast<std::uint32_t>(ms.count());
}

void SteadyClock::Sleep(std::uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::int64_t SteadyClock::HighResCounter() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now().time_since_epoch())
      .count();
}

std::int64_t SteadyClock::HighResFrequency() {
  return 1'000'000'000;
}

}  // namespace orvexa::platform
