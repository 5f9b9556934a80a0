/*
 * Solves least squares through the normal equations: rows are summed into a matrix and a right
 * side, so memory doesn't grow with their number, and a Cholesky factorization then solves the
 * system. An empty result means that the unknowns can't be told apart or a number wasn't finite.
 */
#include "analysis/LeastSquares.h"

#include <cmath>

namespace orvexa::analysis {

namespace {

// A pivot this much smaller than its diagonal's start means a column that
// the others already make.
constexpr double kDependentColumn = 1e-10;

}  // namespace

// Both `a` and `b` are stored row by row, `b` with `columns` right sides side by side. Only the
// lower triangle of `a` is read.
std::optional<std::vector<double>> SolveSymmetric(std::span<const double> a,
                                                  std::span<const double> b, std::size_t n,
                                                  std::size_t columns) {
  // A = L L^T.
  std::vector<double> lower(n * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j <= i; ++j) {
      double sum = a[i * n + j];
      for (std::size_t k = 0; k < j; ++k) {
        sum -= lower[i * n + k] * lower[j * n + k];
      }
      if (i != j) {
        lower[i * n + j] = sum / lower[j * n + j];
      } else if (sum > 0.0 && sum > kDependentColumn * a[i * n + i]) {
        lower[i * n + i] = std::sqrt(sum);
      } else {
        return std::nullopt;  // also for a NaN
      }
    }
  }
  std::vector<double> x(b.begin(), b.end());
  for (std::size_t c = 0; c < columns; ++c) {
    // Forward through L, then backward through its transpose, overwriting x in place; the order
    // matters, as each row uses those already solved.
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t k = 0; k < i; ++k) {
        x[i * columns + c] -= lower[i * n + k] * x[k * columns + c];
      }
      x[i * columns + c] /= lower[i * n + i];
    }
    for (std::size_t i = n; i-- > 0;) {
      for (std::size_t k = i + 1; k < n; ++k) {
        x[i * columns + c] -= lower[k * n + i] * x[k * columns + c];
      }
      x[i * columns + c] /= lower[i * n + i];
    }
  }
  for (const double value : x) {
    if (!std::isfinite(value)) {
      return std::nullopt;
    }
  }
  return x;
}

LeastSquares::LeastSquares(std::size_t unknowns)
    : unknowns_(unknowns), normal_(unknowns * unknowns, 0.0), right_(unknowns, 0.0) {}

void LeastSquares::AddRow(std::span<const double> row, double y) {
  for (std::size_t i = 0; i < unknowns_; ++i) {
    // The upper triangle stays zero, which suits SolveSymmetric.
    for (std::size_t j = 0; j <= i; ++j) {
      normal_[i * unknowns_ + j] += row[i] * row[j];
    }
    right_[i] += row[i] * y;
  }
}

std::optional<std::vector<double>> LeastSquares::Solve() const {
  return SolveSymmetric(normal_, right_, unknowns_, 1);
}

}  // namespace orvexa::analysis
