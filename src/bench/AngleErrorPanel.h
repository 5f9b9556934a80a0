#pragma once

#include <array>

#include "bench/BenchPanel.h"
#include "sim/AngleError.h"

class QDoubleSpinBox;
class QPushButton;

namespace orvexa::bench {

// The error the selected chip adds to the magnet's angle: the first three
// harmonics of a turn (amplitude and phase), white noise and hysteresis.
// All zero, the chip reads the magnet exactly.
class AngleErrorPanel final : public BenchPanel {
  Q_OBJECT

 public:
  explicit AngleErrorPanel(BenchTarget& target, QWidget* parent = nullptr);

  void Reload() override;
  // The error changes only through this panel: nothing to follow.
  void Refresh() override {}

 private:
  void Apply();
  void Show(const sim::AngleError& error);

  std::array<QDoubleSpinBox*, sim::AngleError::kHarmonicCount> amplitudeBoxes_{};
  std::array<QDoubleSpinBox*, sim::AngleError::kHarmonicCount> phaseBoxes_{};
  QDoubleSpinBox* noiseBox_;
  QDoubleSpinBox* hysteresisBox_;
  QPushButton* exactButton_;
};

}  // namespace orvexa::bench
