#pragma once

#include <functional>

#include "bench/BenchPanel.h"
#include "sim/MagnetState.h"

class QButtonGroup;
class QComboBox;
class QDial;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;

namespace orvexa::bench {

// The magnet over the selected chip: its angle (a dial and a number), its
// speed and direction (the angle then turns on its own), its distance and the
// AGC gain the chip reports for it.
class MagnetPanel final : public BenchPanel {
  Q_OBJECT

 public:
  explicit MagnetPanel(BenchTarget& target, QWidget* parent = nullptr);

  void Reload() override;
  void Refresh() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Changes the selected chip's magnet, starting from where it is now, so that
  // a change never makes a turning magnet jump back.
  void Change(const std::function<void(sim::MagnetState&)>& change);
  void ApplySpeed();
  // Shows the angle on the dial and in the number box without acting on it.
  void ShowAngle(double degrees);
  void ShowGain(int gain);

  QDial* angleDial_;
  QDoubleSpinBox* angleBox_;
  QDoubleSpinBox* speedBox_;
  QComboBox* directionBox_;
  QPushButton* stopButton_;
  QButtonGroup* distanceButtons_;
  QSlider* gainSlider_;
  QLabel* gainValue_;
  // A number being typed into the angle box, not yet entered.
  bool typingAngle_ = false;
};

}  // namespace orvexa::bench
