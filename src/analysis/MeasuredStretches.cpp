/*
 * Cuts the tracker's stretches free of their turning points and counts the turns that remain in
 * each direction. `TrimmedStretches` gives views of the tracker's points, not copies, so take them
 * anew after adding a readout.
 */
#include "analysis/MeasuredStretches.h"

#include <algorithm>
#include <cmath>

namespace orvexa::analysis {

namespace {

// With 4096 counts a turn this is 128 counts, or 11.25°.
constexpr double kTurnGuardCounts = kCountsPerTurn / 32.0;

// The stretch without the points near a turning point.
std::span<const TrackedPoint> Trimmed(const std::vector<TrackedPoint>& points,
                                      const Stretch& stretch) {
  std::size_t first = stretch.first;
  std::size_t last = stretch.last;
  const double start = points[stretch.first].counts;
  const double end = points[stretch.last].counts;
  // Goes by distance from the turning point, not by a number of points, so a slow reversal loses
  // more of them. Both loops stop while one point is left, which keeps the span from being empty.
  while (stretch.startsAtTurn && first < last &&
         std::abs(points[first].counts - start) < kTurnGuardCounts) {
    ++first;
  }
  while (stretch.endsAtTurn && last > first &&
         std::abs(end - points[last].counts) < kTurnGuardCounts) {
    --last;
  }
  return std::span(points).subspan(first, last - first + 1);
}

}  // namespace

double MeasuredStretch::ReadoutsPerTurn() const {
  // Needs `turns` above zero. 65 points over 2 turns have 64 intervals and give 32.
  return static_cast<double>(points.size() - 1) / turns;
}

std::vector<MeasuredStretch> TrimmedStretches(const TurnTracker& tracker) {
  std::vector<MeasuredStretch> trimmed;
  const std::vector<Stretch> stretches = tracker.Stretches();
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    const auto points = Trimmed(tracker.Points(), stretches[i]);
    const double turns = std::abs(points.back().counts - points.front().counts) / kCountsPerTurn;
    trimmed.push_back({points, stretches[i].direction, turns, i + 1 == stretches.size()});
  }
  return trimmed;
}

TurnsByDirection MeasurableTurns(const std::vector<MeasuredStretch>& stretches, bool withCurrent) {
  TurnsByDirection whole;
  TurnsByDirection longest;
  for (const MeasuredStretch& stretch : stretches) {
    if (stretch.direction == 0) {
      continue;
    }
    double& most = stretch.direction > 0 ? longest.rising : longest.falling;
    most = std::max(most, stretch.turns);
    if (stretch.turns >= 1.0 || (withCurrent && stretch.current)) {
      (stretch.direction > 0 ? whole.rising : whole.falling) += stretch.turns;
    }
  }
  // Stretches of 1.5, 0.4 and 1.2 turns give 1.5 + 1.2 = 2.7. With only 0.4 and 0.7 the sum of
  // whole ones is 0, and the longest, 0.7, is told.
  return {std::max(whole.rising, longest.rising), std::max(whole.falling, longest.falling)};
}

}  // namespace orvexa::analysis
