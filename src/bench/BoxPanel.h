#pragma once

#include "bench/BenchPanel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace orvexa::bench {

// The interface boxes: which one the bench shows, whether it is plugged in,
// and a further box with another serial number.
class BoxPanel final : public BenchPanel {
  Q_OBJECT

 public:
  explicit BoxPanel(BenchTarget& target, QWidget* parent = nullptr);

  void Reload() override;
  void Refresh() override;

 private:
  void BoxPicked(int index);
  void AddBox();
  void ShowBoxes();

  QComboBox* boxChoice_;
  QPushButton* addBoxButton_;
  QCheckBox* pluggedBox_;
  QLabel* details_;
  int shownBoxCount_ = -1;
};

}  // namespace orvexa::bench
