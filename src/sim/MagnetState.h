#pragma once

namespace orvexa::sim {

enum class MagnetDistance { InRange, TooClose, TooFar };

// The magnet over the chip as the bench sets it. The angle turns on its own
// at `speedHz` revolutions per second (negative: the other way round).
struct MagnetState {
  double angleDegrees = 0.0;
  double speedHz = 0.0;
  MagnetDistance distance = MagnetDistance::InRange;
  int agcGain = 8;  // 0 to 15
};

}  // namespace orvexa::sim
