#pragma once

#include "analysis/LinearityMeasurement.h"
#include "analysis/MagnetSummary.h"
#include "analysis/TurnTracker.h"

namespace orvexa::analysis {

// The figures of a linearity run, or the reason there are none: a magnet
// not in range, less than one whole turn in one direction, fewer than 32
// readouts a turn, or a speed that was not steady. Near a turning point
// the motor slows and speeds up again, so a thirty-second of a turn on
// either side of it is left out.
LinearityResult AnalyseLinearity(const TurnTracker& tracker, int failed,
                                 const MagnetSummary& magnet);

}  // namespace orvexa::analysis
