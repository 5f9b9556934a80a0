#pragma once

#include <cstddef>
#include <vector>

namespace orvexa::analysis {

// How far a run strayed from a steady turn: the largest mean, over a window
// of readouts in a row, of what the fit leaves (in counts), and how far
// noise alone lets such a mean go: five times the noise of the mean, and
// never less than one count.
struct Stray {
  double largestCounts = 0.0;
  double allowedCounts = 0.0;

  bool Steady() const { return largestCounts <= allowedCounts; }
};

// `leftovers`: one sequence per stretch, in the order of the readouts. The
// noise is taken from the differences of neighbours, which a slow stray
// hardly touches.
Stray StrayOf(const std::vector<std::vector<double>>& leftovers, std::size_t window);

}  // namespace orvexa::analysis
