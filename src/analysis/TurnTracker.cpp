/*
 * Unwraps the readings into a continuous position and marks where it reversed. Until a direction
 * is sure, Add keeps the lowest and highest points; after that it follows the farthest one, and
 * coming back far enough makes that point a turn. The marks are indices into a list that only
 * grows, so they stay valid, and Stretches builds its answer from them on each call.
 */
#include "analysis/TurnTracker.h"

#include <cmath>

namespace orvexa::analysis {

void TurnTracker::Add(double seconds, int absoluteCounts) {
  double counts = absoluteCounts;
  if (!points_.empty()) {
    // From 4090 to a reading of 5 the difference of -4085 becomes a step of 11, so the position
    // goes on to 4101.
    const double step = std::remainder(absoluteCounts - points_.back().counts, kCountsPerTurn);
    counts = points_.back().counts + step;
  }
  points_.push_back({seconds, counts});
  const std::size_t index = points_.size() - 1;

  if (direction_ == 0) {
    if (counts < CountsAt(lowest_)) {
      lowest_ = index;
    }
    if (counts > CountsAt(highest_)) {
      highest_ = index;
    }
    // What the position did before it moved for sure is no stretch of its own.
    if (counts - CountsAt(lowest_) >= kTurnBackCounts) {
      direction_ = 1;
      firstStart_ = lowest_;
      extreme_ = index;
    } else if (CountsAt(highest_) - counts >= kTurnBackCounts) {
      direction_ = -1;
      firstStart_ = highest_;
      extreme_ = index;
    }
    return;
  }
  // Multiplying by the direction makes farther on positive for a falling position too.
  if ((counts - CountsAt(extreme_)) * direction_ > 0.0) {
    extreme_ = index;
  } else if ((CountsAt(extreme_) - counts) * direction_ >= kTurnBackCounts) {
    // The turn belongs to the farthest point, not to this one, which only proves it: after a rise
    // to 1000, a reading at 744 is 256 counts back and marks the point at 1000.
    turns_.push_back(extreme_);
    direction_ = -direction_;
    extreme_ = index;
  }
}

std::vector<Stretch> TurnTracker::Stretches() const {
  std::vector<Stretch> stretches;
  if (points_.empty()) {
    return stretches;
  }
  if (direction_ == 0) {
    stretches.push_back({0, points_.size() - 1, 0, false, false});
    return stretches;
  }
  // Stretches alternate in direction and meet at the turning points.
  std::size_t first = firstStart_;
  // The direction kept is that of the last stretch and flipped at each turn, so the first stretch
  // shares it only after an even number of turns.
  int direction = turns_.size() % 2 == 0 ? direction_ : -direction_;
  bool startsAtTurn = false;
  for (const std::size_t turn : turns_) {
    stretches.push_back({first, turn, direction, startsAtTurn, true});
    first = turn;
    direction = -direction;
    startsAtTurn = true;
  }
  // The last stretch ends at its farthest point; newer points that fell back less than the
  // threshold are left out.
  stretches.push_back({first, extreme_, direction_, startsAtTurn, false});
  return stretches;
}

double TurnTracker::SpreadBeforeMotionCounts() const {
  // Both marks stop once a direction is set, so the spread then stays as it was at that moment.
  return points_.empty() ? 0.0 : CountsAt(highest_) - CountsAt(lowest_);
}

double TurnTracker::SecondsWithoutProgress() const {
  if (points_.empty()) {
    return 0.0;
  }
  const std::size_t since = direction_ == 0 ? 0 : extreme_;
  return points_.back().seconds - points_[since].seconds;
}

}  // namespace orvexa::analysis
