/*
 * Turns the magnet's true angle into the reading the chip would take. Apply adds the harmonics and
 * noise to the input, then drags held_ along behind the result, so with hysteresis on, each
 * reading depends on the ones before it.
 */
#include "sim/AngleError.h"

#include <cmath>
#include <numbers>

namespace orvexa::sim {

namespace {

constexpr double kCountsPerTurn = 4096.0;
constexpr double kCountsPerDegree = kCountsPerTurn / 360.0;
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

}  // namespace

void AngleErrorModel::Set(const AngleError& error) {
  if (error.hysteresisCounts != error_.hysteresisCounts) {
    holding_ = false;  // a new band starts at the angle as it is
  }
  error_ = error;
}

void AngleErrorModel::Seed(std::uint32_t seed) {
  generator_.seed(seed);
  // The distribution may keep a spare sample from its last draw; without the reset, that old value
  // could come out first after seeding.
  normal_.reset();
}

double AngleErrorModel::Apply(double counts) {
  if (error_.Exact()) {
    return counts;
  }
  const double radians = counts / kCountsPerDegree * kRadiansPerDegree;
  double read = counts;
  for (int index = 0; index < AngleError::kHarmonicCount; ++index) {
    const AngleHarmonic& harmonic = error_.harmonics[static_cast<std::size_t>(index)];
    const int order = index + 1;
    // The cosine uses the true angle, not the sum so far, so the harmonics do not influence one
    // another.
    read += harmonic.amplitudeDegrees * kCountsPerDegree *
            std::cos(order * radians - harmonic.phaseDegrees * kRadiansPerDegree);
  }
  if (error_.noiseCounts > 0.0) {
    read += error_.noiseCounts * normal_(generator_);
  }
  const double halfBand = error_.hysteresisCounts / 2.0;
  if (halfBand <= 0.0) {
    return read;
  }
  if (!holding_) {
    holding_ = true;
    held_ = read;
  }
  // The shorter way round from the reading held to the angle now.
  const double away = std::remainder(read - held_, kCountsPerTurn);
  // With a band of 4, a held 4095 and an angle of 3, the way round is +4, beyond the half band of
  // 2, so the held reading moves to 3 - 2 = 1.
  if (away > halfBand) {
    held_ = read - halfBand;
  } else if (away < -halfBand) {
    held_ = read + halfBand;
  }
  // fmod keeps the sign, so a held reading may be negative but stays less than a turn from 0.
  held_ = std::fmod(held_, kCountsPerTurn);
  return held_;
}

}  // namespace orvexa::sim
