#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "analysis/Harmonics.h"
#include "analysis/SharedHarmonicSums.h"
#include "analysis/TurnTracker.h"

namespace orvexa::analysis {

// The position of a magnet turning at a steady speed that drifts slowly:
// offset + speed x t + drift x t^2, with t taken from the middle of the
// stretch and scaled to -1 to 1 over it, so the three are of one size.
struct SteadyTurn {
  double middleSeconds = 0.0;
  double halfSpanSeconds = 1.0;
  double offsetCounts = 0.0;
  double speedCounts = 0.0;  // per half span
  double driftCounts = 0.0;  // per half span squared

  double CountsAt(double seconds) const;
  double CountsPerSecond() const { return speedCounts / halfSpanSeconds; }
  // How much the speed changed from the start of the stretch to its end,
  // as a share of the speed.
  double SpeedChange() const;
};

// The angle a steady turn puts the magnet at, 0 to 360 degrees from the
// chip's absolute zero.
double AngleDegrees(const SteadyTurn& turn, double seconds);

// One steady turn for each stretch, and the error the chip adds to the
// angle as harmonics 1 to 8 of it, shared by every stretch.
struct SteadyTurnFit {
  std::vector<SteadyTurn> turns;
  std::array<Harmonic, kHarmonicOrders> harmonics{};  // in degrees
  // How the harmonics' cosine and sine terms vary with the readouts' noise
  // (`SharedHarmonicSums::HarmonicCovariance`), for a noise of one count.
  HarmonicMatrix harmonicCovariance{};
};

// Fits the points of each stretch (each at least a few points, in time
// order). The harmonics are taken against the fitted angle, which itself
// depends on them; a few rounds settle both. Nothing when the points do
// not tell the unknowns apart.
std::optional<SteadyTurnFit> FitSteadyTurns(
    std::span<const std::span<const TrackedPoint>> stretches);

}  // namespace orvexa::analysis
