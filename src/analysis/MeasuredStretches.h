#pragma once

#include <span>
#include <vector>

#include "analysis/TurnTracker.h"

namespace orvexa::analysis {

// A stretch in one direction without the points near a turning point: there
// the motor slows and speeds up again, so a thirty-second of a turn on
// either side of it is left out.
struct MeasuredStretch {
  std::span<const TrackedPoint> points;
  int direction = 0;  // as `Stretch::direction`
  double turns = 0.0;
  bool current = false;  // the stretch the magnet is turning now

  double ReadoutsPerTurn() const;
};

// Every stretch of the run so far, trimmed at its turning points.
std::vector<MeasuredStretch> TrimmedStretches(const TurnTracker& tracker);

// Turns in each direction.
struct TurnsByDirection {
  double rising = 0.0;   // the absolute position rose
  double falling = 0.0;  // it fell

  double Of(int direction) const { return direction < 0 ? falling : rising; }
};

// The turns a linearity run counts in each direction: its stretches of a
// whole turn or more, as the analysis takes them, or while there is none the
// longest shorter one, to tell how close it came. With `withCurrent` the
// stretch being turned now counts however short it is, so that a run shows
// its progress from the start.
TurnsByDirection MeasurableTurns(const std::vector<MeasuredStretch>& stretches, bool withCurrent);

}  // namespace orvexa::analysis
