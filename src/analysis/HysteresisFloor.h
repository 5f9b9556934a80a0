#pragma once

#include <string>

#include "analysis/SharedHarmonicSums.h"

namespace orvexa::analysis {

// The largest gap between two directions' error curves (harmonics 1 to 8)
// that the noise of their fits alone makes, in counts, with a chance of
// about one in twenty to be passed. `rising` and `falling`: the covariance
// of each direction's harmonic terms, in counts squared (the fit's, times
// its noise's variance). The gap's terms vary as the two together; the gap
// at each angle as their sum there. How far such a sum of harmonics strays
// at its worst angle over a turn is bounded by counting its crossings of a
// level (Rice's formula), taken at the angle where it varies most.
//
// As the worst gap of a sum is at most the worst gap of either part plus
// that of the other, a measured hysteresis h means a hysteresis of h ± this
// floor; a measured one below the floor cannot be told from none.
double HysteresisNoiseFloorCounts(const HarmonicMatrix& rising, const HarmonicMatrix& falling);

// The hysteresis in degrees with the uncertainty its floor gives it, "0.350°
// ± 0.094° (the noise floor)", or "below the noise floor of 0.188° (0.093°
// measured)".
std::string HysteresisText(double hysteresisDegrees, double floorDegrees);

}  // namespace orvexa::analysis
