/*
 * Gathers the normal equations of a least-squares fit in blocks and solves them by elimination.
 * Add puts a readout into the small block of its stretch and into the harmonic sums that all
 * stretches share. Reduce works on copies and takes the blocks out of the shared equations, which
 * leaves one system of fixed size. Solve and HarmonicCovariance each run Reduce on the same sums
 * and change nothing, so they can be called in either order and more readouts can follow.
 */
#include "analysis/SharedHarmonicSums.h"

#include <algorithm>

#include "analysis/LeastSquares.h"

namespace orvexa::analysis {

void SharedHarmonicSums::Add(std::size_t stretch, const TurnTerms& turn,
                             const HarmonicTerms& harmonic, double y) {
  // The stretch must be below the number of stretches given to the constructor.
  Block& block = blocks_[stretch];
  for (std::size_t i = 0; i < kTurnUnknowns; ++i) {
    for (std::size_t j = 0; j < kTurnUnknowns; ++j) {
      block.turn[i * kTurnUnknowns + j] += turn[i] * turn[j];
    }
    for (std::size_t j = 0; j < kHarmonicUnknowns; ++j) {
      block.coupled[i * kCoupledColumns + j] += turn[i] * harmonic[j];
    }
    // The right side sits in the last column beside C, so a single solve in Reduce gives both T^-1
    // C and T^-1 r.
    block.coupled[i * kCoupledColumns + kHarmonicUnknowns] += turn[i] * y;
  }
  for (std::size_t i = 0; i < kHarmonicUnknowns; ++i) {
    for (std::size_t j = 0; j < kHarmonicUnknowns; ++j) {
      harmonic_[i * kHarmonicUnknowns + j] += harmonic[i] * harmonic[j];
    }
    right_[i] += harmonic[i] * y;
  }
}

std::optional<SharedHarmonicSums::Reduced> SharedHarmonicSums::Reduce() const {
  // With T a stretch's turn block and C its coupling to the harmonics, the
  // turn is T^-1 (r - C h); putting that into the harmonics' equations
  // leaves (H - sum C^T T^-1 C) h = r_h - sum C^T T^-1 r.
  Reduced reduced{std::vector<double>(harmonic_.begin(), harmonic_.end()),
                  std::vector<double>(right_.begin(), right_.end()),
                  {}};
  reduced.solved.reserve(blocks_.size());
  for (const Block& block : blocks_) {
    // One block without a solution ends the whole reduction, since its turn could not be put into
    // the shared equations.
    auto x = SolveSymmetric(block.turn, block.coupled, kTurnUnknowns, kCoupledColumns);
    if (!x) {
      return std::nullopt;
    }
    for (std::size_t i = 0; i < kHarmonicUnknowns; ++i) {
      for (std::size_t k = 0; k < kTurnUnknowns; ++k) {
        // Row k, column i of C serves as row i, column k of C^T, so no transpose is stored.
        const double coupling = block.coupled[k * kCoupledColumns + i];
        for (std::size_t j = 0; j < kHarmonicUnknowns; ++j) {
          reduced.harmonic[i * kHarmonicUnknowns + j] -= coupling * (*x)[k * kCoupledColumns + j];
        }
        reduced.right[i] -= coupling * (*x)[k * kCoupledColumns + kHarmonicUnknowns];
      }
    }
    reduced.solved.push_back(std::move(*x));
  }
  return reduced;
}

std::optional<std::vector<double>> SharedHarmonicSums::Solve() const {
  const auto reduced = Reduce();
  if (!reduced) {
    return std::nullopt;
  }
  const auto harmonics = SolveSymmetric(reduced->harmonic, reduced->right, kHarmonicUnknowns, 1);
  if (!harmonics) {
    return std::nullopt;
  }
  std::vector<double> solution;
  // Three values for each stretch, then the harmonics: two stretches and eight orders give 6 + 16
  // = 22.
  solution.reserve(blocks_.size() * kTurnUnknowns + kHarmonicUnknowns);
  for (const auto& x : reduced->solved) {
    for (std::size_t k = 0; k < kTurnUnknowns; ++k) {
      // Back substitution with the columns Reduce kept: T^-1 r, less T^-1 C times the harmonics
      // just found.
      double value = x[k * kCoupledColumns + kHarmonicUnknowns];
      for (std::size_t j = 0; j < kHarmonicUnknowns; ++j) {
        value -= x[k * kCoupledColumns + j] * (*harmonics)[j];
      }
      solution.push_back(value);
    }
  }
  solution.insert(solution.end(), harmonics->begin(), harmonics->end());
  return solution;
}

std::optional<HarmonicMatrix> SharedHarmonicSums::HarmonicCovariance() const {
  const auto reduced = Reduce();
  if (!reduced) {
    return std::nullopt;
  }
  // The covariance of least-squares unknowns is the inverse of their
  // normal equations' matrix, the turns' part solved away.
  HarmonicMatrix identity{};
  for (std::size_t i = 0; i < kHarmonicUnknowns; ++i) {
    identity[i * kHarmonicUnknowns + i] = 1.0;
  }
  // Solving for every column of the identity at once gives the inverse.
  const auto inverse =
      SolveSymmetric(reduced->harmonic, identity, kHarmonicUnknowns, kHarmonicUnknowns);
  if (!inverse) {
    return std::nullopt;
  }
  HarmonicMatrix covariance{};
  std::copy(inverse->begin(), inverse->end(), covariance.begin());
  return covariance;
}

}  // namespace orvexa::analysis
