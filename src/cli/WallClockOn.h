#pragma once

#include <cstdint>

#include "platform/Clock.h"

namespace orvexa::cli {

// The wall-clock time of a run that goes on a clock of its own (virtual
// time, or a replay of a capture): a wall-clock time to start from, moved on
// as that clock goes, so that the times a run prints keep step with its
// readouts' times.
class WallClockOn {
 public:
  WallClockOn(platform::Clock& clock, std::int64_t startEpochMs)
      : clock_(clock), startEpochMs_(startEpochMs), startCount_(clock.HighResCounter()) {}

  // Milliseconds since 1970.
  std::int64_t EpochMs() const {
    constexpr std::int64_t kMsPerSecond = 1000;
    const std::int64_t counts = clock_.HighResCounter() - startCount_;
    const std::int64_t frequency = clock_.HighResFrequency();
    return startEpochMs_ + counts / frequency * kMsPerSecond +
           counts % frequency * kMsPerSecond / frequency;
  }

 private:
  platform::Clock& clock_;
  std::int64_t startEpochMs_;
  std::int64_t startCount_;
};

}  // namespace orvexa::cli
