#pragma once

#include <array>
#include <cstdint>
#include <random>

namespace orvexa::sim {

// One harmonic of the angle error: amplitude x cos(order x angle - phase),
// the angle being the magnet's, 0° at the chip's absolute zero.
struct AngleHarmonic {
  double amplitudeDegrees = 0.0;
  double phaseDegrees = 0.0;

  bool operator==(const AngleHarmonic&) const = default;
};

// How far the angle the chip reads strays from the magnet's: an off-centre
// or tilted magnet and the chip's front end (harmonics of the turn), noise,
// and the hysteresis that keeps the reading from flickering. All zero: the
// chip reads the magnet exactly.
struct AngleError {
  static constexpr int kHarmonicCount = 3;

  std::array<AngleHarmonic, kHarmonicCount> harmonics{};  // orders 1 to 3
  double noiseCounts = 0.0;       // standard deviation of white noise, counts of 4096 a turn
  double hysteresisCounts = 0.0;  // width of the band in which the reading holds still

  bool operator==(const AngleError&) const = default;
  bool Exact() const { return *this == AngleError{}; }
};

// The error as the chip applies it each time it samples the angle: first
// the harmonics, then a fresh noise sample, then the hysteresis band, which
// holds the reading until the angle leaves the band, so that it lags half
// the band behind a turning magnet and stays still at rest.
class AngleErrorModel {
 public:
  static constexpr std::uint32_t kDefaultSeed = 1;

  const AngleError& Settings() const { return error_; }
  void Set(const AngleError& error);
  // Starts the noise afresh from `seed`, so a run can be repeated.
  void Seed(std::uint32_t seed);

  // The angle the chip takes, in counts of 4096 a turn, for the magnet at
  // `counts`; either may lie outside 0 to 4096 by a wrap.
  double Apply(double counts);

 private:
  AngleError error_;
  std::mt19937 generator_{kDefaultSeed};
  std::normal_distribution<double> normal_;
  bool holding_ = false;
  double held_ = 0.0;
};

}  // namespace orvexa::sim
