#pragma once

#include <span>

namespace orvexa::analysis {

// The orders of the angle error that the linearity measurement reports.
inline constexpr int kHarmonicOrders = 8;

// One harmonic of the error against the angle:
// amplitude x cos(order x angle - phase), the angle 0° at the chip's
// absolute zero.
struct Harmonic {
  int order = 0;
  double amplitudeDegrees = 0.0;
  double phaseDegrees = 0.0;  // 0 to 360
};

// The harmonic a cos(order x angle) + b sin(order x angle) is.
Harmonic HarmonicOf(int order, double cosineDegrees, double sineDegrees);

// The error that the harmonics make at `angleDegrees`.
double ErrorAt(std::span<const Harmonic> harmonics, double angleDegrees);

// The peak-to-peak of that error over one turn, taken at every count.
double PeakToPeak(std::span<const Harmonic> harmonics);

// The largest difference between two such errors at one angle.
double LargestDifference(std::span<const Harmonic> first, std::span<const Harmonic> second);

}  // namespace orvexa::analysis
