/*
 * Tells a real stray from noise by comparing the means of windows of leftovers with a limit drawn
 * from those same leftovers.
 */
#include "analysis/Steadiness.h"

#include <algorithm>
#include <cmath>

namespace orvexa::analysis {

namespace {

constexpr double kStrayFactor = 5.0;
constexpr double kFewestStrayCounts = 1.0;

// Differences stay within one sequence, so the jump between two stretches does not count as noise.
double NeighbourNoise(const std::vector<std::vector<double>>& sequences) {
  double squares = 0.0;
  std::size_t differences = 0;
  for (const auto& values : sequences) {
    for (std::size_t i = 1; i < values.size(); ++i) {
      squares += (values[i] - values[i - 1]) * (values[i] - values[i - 1]);
      ++differences;
    }
  }
  // A difference of two independent values has twice their variance.
  return differences > 0 ? std::sqrt(squares / (2.0 * static_cast<double>(differences))) : 0.0;
}

}  // namespace

Stray StrayOf(const std::vector<std::vector<double>>& leftovers, std::size_t window) {
  // A window of zero would divide by zero and keep the loop below from moving on.
  window = std::max<std::size_t>(window, 1);
  Stray stray;
  // Noise of 2 counts over a window of 25 allows 5 x 2 / 5 = 2 counts; noise of 0.5 would allow
  // 0.5, so the floor of 1 holds.
  stray.allowedCounts = std::max(kFewestStrayCounts, kStrayFactor * NeighbourNoise(leftovers) /
                                                         std::sqrt(static_cast<double>(window)));
  for (const auto& values : leftovers) {
    // Windows do not overlap, and a shorter tail is left out: 25 values with a window of 10 give
    // two means.
    for (std::size_t start = 0; start + window <= values.size(); start += window) {
      double sum = 0.0;
      for (std::size_t i = start; i < start + window; ++i) {
        sum += values[i];
      }
      stray.largestCounts =
          std::max(stray.largestCounts, std::abs(sum / static_cast<double>(window)));
    }
  }
  return stray;
}

}  // namespace orvexa::analysis
