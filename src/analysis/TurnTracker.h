#pragma once

#include <cstddef>
#include <vector>

#include "analysis/TimedReadout.h"

namespace orvexa::analysis {

// A readout of a turning magnet with its position unwrapped: counts that go
// on past 4095 (or below 0) as the magnet turns on.
struct TrackedPoint {
  double seconds = 0.0;
  double counts = 0.0;
};

// Points first to last (inclusive) of one stretch in one direction.
struct Stretch {
  std::size_t first = 0;
  std::size_t last = 0;
  int direction = 0;          // +1: the absolute position rises; -1: it falls; 0: no motion yet
  bool startsAtTurn = false;  // the magnet turned back at `first`
  bool endsAtTurn = false;    // ... and at `last`
};

// Follows the absolute position of a turning magnet: unwraps it and splits
// the run where the magnet turned back. A turn back counts only once the
// position has come back by a sixteenth of a turn, far more than noise does.
class TurnTracker {
 public:
  static constexpr double kTurnBackCounts = kCountsPerTurn / 16.0;

  // A readout that succeeded. Between two readouts the magnet must turn
  // less than half a turn, or the unwrapping cannot tell which way it went.
  void Add(double seconds, int absoluteCounts);

  const std::vector<TrackedPoint>& Points() const { return points_; }
  // The stretches so far, from the first sure motion to the farthest point
  // of the last one.
  std::vector<Stretch> Stretches() const;
  // Whether the magnet has moved for sure yet.
  bool Moving() const { return direction_ != 0; }
  // How far the position has spread before it moved for sure, in counts.
  double SpreadBeforeMotionCounts() const;
  // How long the magnet has not turned on: from the farthest point of the
  // stretch being turned (before it moved for sure: from the first point) to
  // the newest point, in seconds.
  double SecondsWithoutProgress() const;

 private:
  double CountsAt(std::size_t index) const { return points_[index].counts; }

  std::vector<TrackedPoint> points_;
  int direction_ = 0;
  std::size_t firstStart_ = 0;      // where the first sure motion began
  std::size_t extreme_ = 0;         // its farthest point so far
  std::size_t lowest_ = 0;          // before the first sure motion: the lowest point
  std::size_t highest_ = 0;         // ... and the highest
  std::vector<std::size_t> turns_;  // where the magnet turned back
};

}  // namespace orvexa::analysis
