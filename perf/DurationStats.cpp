/*
 * Reduces a list of timings to its median, upper percentiles and maximum. Summarise takes the list
 * by value, so sorting it leaves the caller's order alone.
 */
#include "DurationStats.h"

#include <algorithm>
#include <cmath>

namespace orvexa::perf {

namespace {

// The value below which the given share of the sorted timings lie (nearest
// rank).
double Percentile(const std::vector<double>& sorted, double share) {
  // With 10 timings and a share of 0.95, 9.5 rounds up to rank 10, the largest.
  const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size())));
  return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

}  // namespace

DurationStats Summarise(std::vector<double> millisecondTimings) {
  DurationStats stats;
  // Percentile needs at least one timing, so an empty list returns here with all zeros.
  if (millisecondTimings.empty()) {
    return stats;
  }
  std::sort(millisecondTimings.begin(), millisecondTimings.end());
  const std::size_t n = millisecondTimings.size();
  stats.samples = static_cast<int>(n);
  stats.medianMs = n % 2 == 1 ? millisecondTimings[n / 2]
                              : (millisecondTimings[n / 2 - 1] + millisecondTimings[n / 2]) / 2;
  stats.p90Ms = Percentile(millisecondTimings, 0.90);
  stats.p95Ms = Percentile(millisecondTimings, 0.95);
  stats.p99Ms = Percentile(millisecondTimings, 0.99);
  stats.maxMs = millisecondTimings.back();
  return stats;
}

}  // namespace orvexa::perf
