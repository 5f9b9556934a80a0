/*
 * Turns pairs of cosine and sine terms into amplitude and phase, and sums such harmonics back into
 * an error curve, which is sampled at each count of a turn to find its extremes.
 */
#include "analysis/Harmonics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "analysis/TimedReadout.h"

namespace orvexa::analysis {

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

}  // namespace

Harmonic HarmonicOf(int order, double cosineDegrees, double sineDegrees) {
  // atan2 gives -180° to 180°, so negative phases are moved up a turn: cosine 0 and sine -1 give
  // -90°, stored as 270°.
  double phase = std::atan2(sineDegrees, cosineDegrees) / kRadiansPerDegree;
  if (phase < 0.0) {
    phase += 360.0;
  }
  return {order, std::hypot(cosineDegrees, sineDegrees), phase};
}

double ErrorAt(std::span<const Harmonic> harmonics, double angleDegrees) {
  double error = 0.0;
  for (const Harmonic& harmonic : harmonics) {
    error += harmonic.amplitudeDegrees *
             std::cos((harmonic.order * angleDegrees - harmonic.phaseDegrees) * kRadiansPerDegree);
  }
  return error;
}

double PeakToPeak(std::span<const Harmonic> harmonics) {
  double lowest = std::numeric_limits<double>::infinity();
  double highest = -lowest;
  // With no harmonics the error is 0 at each count, so the result is 0, not an infinity.
  for (int count = 0; count < kCountsPerTurn; ++count) {
    const double error = ErrorAt(harmonics, count * kDegreesPerCount);
    lowest = std::min(lowest, error);
    highest = std::max(highest, error);
  }
  return highest - lowest;
}

double LargestDifference(std::span<const Harmonic> first, std::span<const Harmonic> second) {
  double largest = 0.0;
  for (int count = 0; count < kCountsPerTurn; ++count) {
    const double angle = count * kDegreesPerCount;
    largest = std::max(largest, std::abs(ErrorAt(first, angle) - ErrorAt(second, angle)));
  }
  return largest;
}

}  // namespace orvexa::analysis
