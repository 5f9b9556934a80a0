#include "analysis/LinearityMeasurement.h"

#include <algorithm>

#include "analysis/LinearityAnalysis.h"

namespace orvexa::analysis {

namespace {

// Even a fraction of a turn asked for is measured as one whole turn.
constexpr double kFewestTurns = 1.0;

}  // namespace

LinearityMeasurement::LinearityMeasurement(double turns)
    : turns_(turns >= kFewestTurns ? turns : kFewestTurns) {}

bool LinearityMeasurement::Add(const TimedReadout& readout) {
  if (Complete()) {
    return false;
  }
  if (tally_.Count(readout)) {
    tracker_.Add(readout.seconds, readout.AbsoluteCounts());
  }
  return true;
}

double LinearityMeasurement::TurnsSoFar() const {
  return tracker_.TravelCounts() / kCountsPerTurn;
}

bool LinearityMeasurement::Complete() const {
  return TurnsSoFar() >= turns_ || tally_.taken >= kMaxReadouts;
}

double LinearityMeasurement::Progress() const {
  return Complete() ? 1.0 : std::min(TurnsSoFar() / turns_, 1.0);
}

LinearityResult LinearityMeasurement::Result() const {
  return AnalyseLinearity(tracker_, tally_.failed, tally_.magnet);
}

}  // namespace orvexa::analysis
