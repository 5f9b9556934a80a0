/*
 * Collects the readouts of a linearity run, decides when it is complete and words its state for
 * the user. `Add` gives each readout to the tally and passes on to the tracker only what the tally
 * counts. Turns, progress and completion are not stored but worked out anew from the tracker's
 * trimmed stretches at each call, so they agree with what the analysis will measure. `Result` can
 * be asked for before the run is complete, and then tells how far it came.
 */
#include "analysis/LinearityMeasurement.h"

#include <algorithm>

#include "analysis/LinearityAnalysis.h"
#include "chip/NumberFormat.h"

namespace orvexa::analysis {

namespace {

// Even a fraction of a turn asked for is measured as one whole turn.
constexpr double kFewestTurns = 1.0;

std::string Fixed(double value, int decimals) {
  return chip::FormatFixed(value, decimals);
}

// The turns the run counts towards those asked: one way the more of the
// two directions, both ways each.
std::string TurnsText(const TurnsByDirection& turns, Directions directions) {
  if (directions == Directions::OneWay) {
    return Fixed(std::max(turns.rising, turns.falling), 2);
  }
  return Fixed(turns.rising, 2) + " rising and " + Fixed(turns.falling, 2) + " falling";
}

std::string AskedText(double turns, Directions directions) {
  return Fixed(turns, 1) +
         (directions == Directions::OneWay ? " turns asked in one direction"
                                           : " turns asked each way");
}

}  // namespace

// Written with `>=` so that a NaN, which fails every comparison, also becomes one turn.
LinearityMeasurement::LinearityMeasurement(double turns, Directions directions)
    : turns_(turns >= kFewestTurns ? turns : kFewestTurns), directions_(directions) {}

bool LinearityMeasurement::Add(const TimedReadout& readout) {
  if (Complete()) {
    return false;
  }
  if (tally_.Count(readout)) {
    tracker_.Add(readout.seconds, readout.AbsoluteCounts());
  }
  return true;
}

TurnsByDirection LinearityMeasurement::TurnsSoFar() const {
  return MeasurableTurns(TrimmedStretches(tracker_), true);
}

// Leaves out the special treatment of the current stretch: with 1.2 turns done and 0.9 under way
// in the same direction, `TurnsSoFar` gives 2.1 but this still sees 1.2.
bool LinearityMeasurement::TurnsReached() const {
  const TurnsByDirection turns = MeasurableTurns(TrimmedStretches(tracker_), false);
  return directions_ == Directions::OneWay
             ? std::max(turns.rising, turns.falling) >= turns_
             : std::min(turns.rising, turns.falling) >= turns_;
}

bool LinearityMeasurement::Complete() const {
  return tally_.taken >= kMaxReadouts || TurnsReached();
}

double LinearityMeasurement::Progress() const {
  if (TurnsReached()) {
    return 1.0;
  }
  const TurnsByDirection turns = TurnsSoFar();
  if (directions_ == Directions::OneWay) {
    return std::min(std::max(turns.rising, turns.falling) / turns_, 1.0);
  }
  // Each direction is capped by itself, so that surplus turns one way cannot stand in for the
  // other: 3 rising and 0.5 falling of 2 asked make (2 + 0.5) / 4 = 0.625.
  return (std::min(turns.rising, turns_) + std::min(turns.falling, turns_)) / (2.0 * turns_);
}

std::string LinearityMeasurement::Waiting() const {
  // Also guards `stretches.back()` below, which needs a stretch to exist.
  if (tracker_.Points().empty() || Complete()) {
    return "";
  }
  const double still = tracker_.SecondsWithoutProgress();
  if (still >= kStillSeconds) {
    if (!tracker_.Moving()) {
      return "the magnet to turn: it moved " +
             Fixed(tracker_.SpreadBeforeMotionCounts() * kDegreesPerCount, 2) + "° in " +
             Fixed(still, 1) + " s";
    }
    return "the magnet to turn on: it has stood for " + Fixed(still, 1) + " s";
  }
  if (directions_ == Directions::BothWays) {
    const std::vector<MeasuredStretch> stretches = TrimmedStretches(tracker_);
    const MeasuredStretch& current = stretches.back();
    const TurnsByDirection turns = MeasurableTurns(stretches, true);
    // Direction 0 is ruled out first because `Of` would read it as rising.
    if (current.direction != 0 && turns.Of(current.direction) >= turns_) {
      return std::string("the magnet to turn back: the turns ") +
             (current.direction > 0 ? "rising" : "falling") + " are measured";
    }
  }
  return "";
}

LinearityResult LinearityMeasurement::Result() const {
  LinearityResult result = AnalyseLinearity(tracker_, tally_.failed, tally_.magnet);
  // The turns after the constructor's minimum: a run asked for 0.5 turns reports 1.
  result.turnsAsked = turns_;
  result.directionsAsked = directions_;
  result.turnsByDirection = MeasurableTurns(TrimmedStretches(tracker_), false);
  // Set whether or not the analysis refused, so a result can carry both a refusal and the reason
  // it ended short.
  if (!TurnsReached()) {
    const std::string at = TurnsText(result.turnsByDirection, directions_) + " of the " +
                           AskedText(turns_, directions_);
    result.stoppedShort =
        tally_.taken >= kMaxReadouts
            ? "The run ended at its limit of " + chip::FormatInteger(kMaxReadouts) +
                  " readouts, at " + at + "."
            : "The run stopped at " + at + ".";
  }
  return result;
}

}  // namespace orvexa::analysis
