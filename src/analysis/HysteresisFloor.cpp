#include "analysis/HysteresisFloor.h"

#include <cmath>

#include "analysis/Harmonics.h"
#include "chip/NumberFormat.h"

namespace orvexa::analysis {

namespace {

// The chance that noise alone passes the floor.
constexpr double kChance = 0.05;

// The variance of one cosine or sine term of a direction's fit: 2σ²/n.
double TermVariance(const FitNoise& noise) {
  return noise.readouts > 0 ? 2.0 * noise.stdCounts * noise.stdCounts /
                                  static_cast<double>(noise.readouts)
                            : 0.0;
}

}  // namespace

double HysteresisNoiseFloorCounts(const FitNoise& rising, const FitNoise& falling) {
  // Each term of the gap between the curves: the difference of the two
  // directions' terms.
  const double term = TermVariance(rising) + TermVariance(falling);
  // The gap at one angle: the sum of the eight orders' cosine and sine
  // terms, each order adding one term's variance; its slope adds k² that.
  double orderSquares = 0.0;
  for (int k = 1; k <= kHarmonicOrders; ++k) {
    orderSquares += static_cast<double>(k * k);
  }
  const double variance = kHarmonicOrders * term;
  // Rice: over one turn the gap crosses the level u upwards, and -u
  // downwards, each √(λ₂/λ₀)·exp(-u²/2λ₀) times on average; the chance that
  // it passes ±u is at most about the sum of the two.
  const double crossings = 2.0 * std::sqrt(orderSquares / kHarmonicOrders);
  const double z = std::sqrt(2.0 * std::log(crossings / kChance));
  return z * std::sqrt(variance);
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
