#include "LeastSquares.h"

#include <cmath>

namespace orvexa::analysis {

namespace {

// A pivot this much smaller than its diagonal's start means a column that
// the others already make.
constexpr double kDependentColumn = 1e-10;

}  // namespace

LeastSquares::LeastSquares(std::size_t unknowns)
    : unknowns_(unknowns), normal_(unknowns * unknowns, 0.0), right_(unknowns, 0.0) {}

void LeastSquares::AddRow(std::span<const double> row, double y) {
  for (std::size_t i = 0; i < unknowns_; ++i) {
    if (row[i] == 0.0) {
      continue;
    }
    for (std::size_t j = 0; j <= i; ++j) {
      normal_[i * unknowns_ + j] += row[i] * row[j];
    }
    right_[i] += row[i] * y;
  }
}

std::optional<std::vector<double>> LeastSquares::Solve() const {
  const std::size_t n = unknowns_;
  // The lower triangle holds the normal matrix; factor it into L L^T.
  std::vector<double> lower(n * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j <= i; ++j) {
      double sum = normal_[i * n + j];
      for (std::size_t k = 0; k < j; ++k) {
        sum -= lower[i * n + k] * lower[j * n + k];
      }
      if (i == j) {
        if (!(sum > kDependentColumn * normal_[i * n + i]) || !(sum > 0.0)) {
          return std::nullopt;
        }
        lower[i * n + i] = std::sqrt(sum);
      } else {
        lower[i * n + j] = sum / lower[j * n + j];
      }
    }
  }
  std::vector<double> x(right_);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < i; ++k) {
      x[i] -= lower[i * n + k] * x[k];
    }
    x[i] /= lower[i * n + i];
  }
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t k = i + 1; k < n; ++k) {
      x[i] -= lower[k * n + i] * x[k];
    }
    x[i] /= lower[i * n + i];
  }
  for (const double value : x) {
    if (!std::isfinite(value)) {
      return std::nullopt;
    }
  }
  return x;
}

}  // namespace orvexa::analysis
