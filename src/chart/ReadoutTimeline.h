#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace orvexa::chart {

// Milliseconds since 1970-01-01 00:00 UTC.
using WallClock = std::function<std::int64_t()>;

// The system's wall clock.
std::int64_t SystemWallClockMs();

// When each readout was taken, in wall-clock time. The time of a readout
// follows the program's tick count from the previous one, so the times of
// successive readouts never step back and keep the spacing the poll cycle
// had, also when the system clock is set back. A system clock that runs
// ahead by more than a second (set forward, or the two clocks drifted apart)
// is taken over; the chart shows that step as a gap.
class ReadoutTimeline {
 public:
  explicit ReadoutTimeline(WallClock wallClock = SystemWallClockMs);

  // The wall-clock time of a readout taken at the tick count `tickMs`; the
  // ticks come in the order they were read.
  std::int64_t WallMs(std::uint32_t tickMs);

 private:
  static constexpr std::int64_t kCatchUpMs = 1000;

  WallClock wallClock_;
  std::optional<std::uint32_t> lastTick_;
  std::int64_t lastWallMs_ = 0;
};

}  // namespace orvexa::chart
