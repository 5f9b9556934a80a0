/*
 * Derives both the tick and the counter from now_, which moves only when a method here adds to it.
 */
#include "platform/VirtualClock.h"

namespace orvexa::platform {

namespace {
constexpr std::int64_t kCountsPerMs = VirtualClock::kFrequency / 1000;
}

VirtualClock::VirtualClock(std::uint32_t startTick) : startTick_(startTick) {}

std::uint32_t VirtualClock::TickCount() {
  // Division drops the unfinished millisecond: at 19,999 counts the tick is startTick_ + 1.
  return startTick_ + static_cast<std::uint32_t>(now_ / kCountsPerMs);
}

void VirtualClock::Sleep(std::uint32_t milliseconds) {
  AdvanceMs(milliseconds);
}

std::int64_t VirtualClock::HighResCounter() {
  // Read before the step is added, so the first read of a new clock returns 0.
  const std::int64_t value = now_;
  now_ += counterReadStep_;
  return value;
}

std::int64_t VirtualClock::HighResFrequency() {
  return kFrequency;
}

void VirtualClock::AdvanceMs(std::uint32_t milliseconds) {
  now_ += static_cast<std::int64_t>(milliseconds) * kCountsPerMs;
}

void VirtualClock::AdvanceTicks(std::int64_t counts) {
  now_ += counts;
}

}  // namespace orvexa::platform
