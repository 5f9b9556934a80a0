#include "analysis/HysteresisFloor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/Harmonics.h"
#include "chip/NumberFormat.h"

namespace orvexa::analysis {

namespace {

// The chance that noise alone passes the floor.
constexpr double kChance = 0.05;
// The angles of a turn at which the gap's variance is taken, far more than
// a sum of harmonics up to the eighth needs.
constexpr int kAngles = 360;

// How often a gap whose orders all vary alike crosses a level over one
// turn, per exp(-u²/2λ₀): √(λ₂/λ₀) upwards through u and as often
// downwards through -u, with λ₀ the sum of the orders' variances and λ₂
// that of their slopes, k² each.
double CrossingsPerTurn() {
  double orderSquares = 0.0;
  for (int k = 1; k <= kHarmonicOrders; ++k) {
    orderSquares += static_cast<double>(k * k);
  }
  return 2.0 * std::sqrt(orderSquares / kHarmonicOrders);
}

// The variance of the gap at `radians`: the terms' covariance seen from
// that angle's cosines and sines.
double VarianceAt(const HarmonicMatrix& covariance, double radians) {
  HarmonicTerms terms{};
  for (std::size_t k = 0; k < static_cast<std::size_t>(kHarmonicOrders); ++k) {
    const double order = static_cast<double>(k + 1);
    terms[2 * k] = std::cos(order * radians);
    terms[2 * k + 1] = std::sin(order * radians);
  }
  double variance = 0.0;
  for (std::size_t i = 0; i < kHarmonicUnknowns; ++i) {
    for (std::size_t j = 0; j < kHarmonicUnknowns; ++j) {
      variance += terms[i] * covariance[i * kHarmonicUnknowns + j] * terms[j];
    }
  }
  return variance;
}

}  // namespace

double HysteresisNoiseFloorCounts(const HarmonicMatrix& rising, const HarmonicMatrix& falling) {
  // The gap's terms are the differences of the two directions' terms, which
  // vary apart: their covariances add.
  HarmonicMatrix gap{};
  for (std::size_t i = 0; i < gap.size(); ++i) {
    gap[i] = rising[i] + falling[i];
  }
  double largest = 0.0;
  for (int angle = 0; angle < kAngles; ++angle) {
    largest = std::max(largest, VarianceAt(gap, 2.0 * std::numbers::pi * angle / kAngles));
  }
  // Rice: the chance that the gap passes ±u over the turn is at most about
  // its crossings, CrossingsPerTurn()·exp(-u²/2λ₀). Taken with the largest
  // variance at any angle, this holds too where a few orders vary more
  // than the others (a stretch of little more than one turn).
  const double z = std::sqrt(2.0 * std::log(CrossingsPerTurn() / kChance));
  return z * std::sqrt(largest);
}

std::string HysteresisText(double hysteresisDegrees, double floorDegrees) {
  const auto degrees = [](double value) { return chip::FormatFixed(value, 3) + "°"; };
  if (hysteresisDegrees > floorDegrees) {
    return degrees(hysteresisDegrees) + " ± " + degrees(floorDegrees) + " (the noise floor)";
  }
  return "below the noise floor of " + degrees(floorDegrees) + " (" + degrees(hysteresisDegrees) +
         " measured)";
}

}  // namespace orvexa::analysis
