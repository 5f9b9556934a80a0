#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace orvexa::analysis {

// Solves A X = B for a symmetric positive definite A (n x n, row by row; only
// its lower triangle is read) and a B of `columns` columns (n x columns, row
// by row), by Cholesky decomposition. Nothing when A is singular: a column
// that the others already make.
std::optional<std::vector<double>> SolveSymmetric(std::span<const double> a,
                                                  std::span<const double> b, std::size_t n,
                                                  std::size_t columns);

// A linear least-squares fit, y ~ sum of x[j] * row[j], taken in one row at
// a time through its normal equations. Good enough for a few well-scaled
// unknowns.
class LeastSquares {
 public:
  explicit LeastSquares(std::size_t unknowns);

  std::size_t Unknowns() const { return unknowns_; }
  // `row` has one value for each unknown.
  void AddRow(std::span<const double> row, double y);
  // The unknowns, or nothing when the rows do not tell them apart.
  std::optional<std::vector<double>> Solve() const;

 private:
  std::size_t unknowns_;
  std::vector<double> normal_;  // unknowns x unknowns, row by row, lower triangle
  std::vector<double> right_;
};

}  // namespace orvexa::analysis
