#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace orvexa::analysis {

// A linear least-squares fit, y ~ sum of x[j] * row[j], taken in one row at
// a time through its normal equations and solved by Cholesky decomposition.
// Good enough for the lab's few dozen well-scaled unknowns.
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
  std::vector<double> normal_;  // unknowns x unknowns, row by row
  std::vector<double> right_;
};

}  // namespace orvexa::analysis
