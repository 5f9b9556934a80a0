#pragma once

#include <cstdint>
#include <string_view>

#include "chip/Readout.h"

namespace orvexa::chart {

// The magnet status as the chart's band colours it; NoReading where a
// readout failed.
enum class MagnetBand : std::uint8_t { NoReading, InRange, TooFar, TooClose, Error };

MagnetBand BandOf(const chip::MagnetStatus& status);
// The readout's text of the status: "Magnet in range", ..., "No reply".
std::string_view BandText(MagnetBand band);

// Which band a stretch too short to draw on its own is coloured with: the
// one that needs the user's attention most.
int Severity(MagnetBand band);

// One readout as the chart keeps it, in 24 bytes: an hour of them is read
// at every redraw. The chip's values are binary fractions of a few bits
// (360/4096 degrees, full scale/1024 Hz, 100/16 %), which a float holds
// exactly.
struct ChartSample {
  double seconds = 0.0;  // wall-clock time, seconds since 1970
  float degrees = 0.0F;
  float speedHz = 0.0F;  // signed by `direction`
  float agcPercent = 0.0F;
  // The way the magnet turned since the readout before: +1 forward (the
  // position counting up), -1 backward.
  std::int8_t direction = 1;
  MagnetBand band = MagnetBand::NoReading;
  bool valid = false;  // false: the readout failed, and only the time holds
  // The first readout after a failed one or after a pause in the readouts:
  // it is not joined to the one before.
  bool afterGap = true;
};

}  // namespace orvexa::chart
