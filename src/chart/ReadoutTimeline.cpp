/*
 * Stamps readouts by adding tick differences to a first reading of the wall clock.
 */
#include "chart/ReadoutTimeline.h"

#include <chrono>
#include <utility>

namespace orvexa::chart {

std::int64_t SystemWallClockMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

ReadoutTimeline::ReadoutTimeline(WallClock wallClock) : wallClock_(std::move(wallClock)) {}

std::int64_t ReadoutTimeline::WallMs(std::uint32_t tickMs) {
  const std::int64_t now = wallClock_();
  if (!lastTick_) {
    lastWallMs_ = now;
  } else {
    // Unsigned arithmetic: a wrap of the tick count does no harm.
    lastWallMs_ += static_cast<std::uint32_t>(tickMs - *lastTick_);
    // With lastWallMs_ at 5000, a clock at 6000 changes nothing and one at 6001 is taken over; a
    // clock behind gives a negative difference.
    if (now - lastWallMs_ > kCatchUpMs) {
      lastWallMs_ = now;
    }
  }
  lastTick_ = tickMs;
  return lastWallMs_;
}

}  // namespace orvexa::chart
