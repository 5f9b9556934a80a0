#pragma once

#include <cstddef>
#include <string>

namespace orvexa::analysis {

// The noise of one direction's fit: the standard deviation of what its
// steady turns and harmonics leave, and how many readouts it had.
struct FitNoise {
  double stdCounts = 0.0;
  std::size_t readouts = 0;
};

// The largest gap between two directions' error curves (harmonics 1 to 8)
// that their noise alone makes, in counts, with a chance of about one in
// twenty to be passed. Each direction's eight harmonics are fitted with
// noise: a cosine or sine term over whole turns of n readouts of noise σ
// is off by σ·√(2/n) (one standard deviation), so the gap between the two
// curves is a random sum of eight harmonics. How far such a sum strays at
// its worst angle over a turn is bounded by counting its crossings of a
// level (Rice's formula).
//
// As the worst gap of a sum is at most the worst gap of either part plus
// that of the other, a measured hysteresis h means a hysteresis of h ± this
// floor; a measured one below the floor cannot be told from none.
double HysteresisNoiseFloorCounts(const FitNoise& rising, const FitNoise& falling);

// The hysteresis in degrees with the uncertainty its floor gives it, "0.350°
// ± 0.094° (the noise floor)", or "below the noise floor of 0.188° (0.093°
// measured)".
std::string HysteresisText(double hysteresisDegrees, double floorDegrees);

}  // namespace orvexa::analysis
