#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "analysis/Harmonics.h"

namespace orvexa::analysis {

inline constexpr std::size_t kTurnUnknowns = 3;  // offset, speed, drift
inline constexpr std::size_t kHarmonicUnknowns = 2 * kHarmonicOrders;

// The terms of one readout: 1, t and t^2 of its stretch's steady turn, and
// the cosine and sine of each harmonic order at its angle.
using TurnTerms = std::array<double, kTurnUnknowns>;
using HarmonicTerms = std::array<double, kHarmonicUnknowns>;
// A square matrix over the harmonics' terms, row by row.
using HarmonicMatrix = std::array<double, kHarmonicUnknowns * kHarmonicUnknowns>;

// The least-squares fit of every stretch's own steady turn together with
// harmonics that all stretches share, through its normal equations. Each
// stretch's turn is solved away in its own small block first, so the work
// and memory grow in proportion to the readouts and stretches, however many
// times the magnet turned back.
class SharedHarmonicSums {
 public:
  explicit SharedHarmonicSums(std::size_t stretches) : blocks_(stretches) {}

  void Add(std::size_t stretch, const TurnTerms& turn, const HarmonicTerms& harmonic, double y);

  // Every stretch's turn terms, then the cosine and sine of each harmonic
  // order; nothing when the readouts do not tell them apart.
  std::optional<std::vector<double>> Solve() const;

  // How the harmonics' terms of the solution vary with the readouts' noise:
  // their covariance for a noise of one (multiply by the noise's variance),
  // the turns solved away. Nothing when the readouts do not tell them apart.
  std::optional<HarmonicMatrix> HarmonicCovariance() const;

 private:
  // The harmonics' columns, then y.
  static constexpr std::size_t kCoupledColumns = kHarmonicUnknowns + 1;

  struct Block {
    std::array<double, kTurnUnknowns * kTurnUnknowns> turn{};
    std::array<double, kTurnUnknowns * kCoupledColumns> coupled{};
  };

  // The harmonics' equations with every stretch's turn solved away, and
  // per stretch T^-1 [C | r].
  struct Reduced {
    std::vector<double> harmonic;
    std::vector<double> right;
    std::vector<std::vector<double>> solved;
  };
  std::optional<Reduced> Reduce() const;

  std::vector<Block> blocks_;
  std::array<double, kHarmonicUnknowns * kHarmonicUnknowns> harmonic_{};
  std::array<double, kHarmonicUnknowns> right_{};
};

}  // namespace orvexa::analysis
