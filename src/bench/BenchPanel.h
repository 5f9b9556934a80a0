#pragma once

#include <QGroupBox>

namespace orvexa::bench {

class BenchTarget;

// A group of the bench's controls over the selected box or chip.
class BenchPanel : public QGroupBox {
  Q_OBJECT

 public:
  BenchPanel(const QString& caption, BenchTarget& target, QWidget* parent)
      : QGroupBox(caption, parent), target_(target) {}

  // Shows the selection afresh: everything, after it changed.
  virtual void Reload() = 0;
  // Follows what changes on its own or through the program (the turning
  // magnet, the chip supply, the registers, the wire); called often, so it
  // touches a control only when what it shows has changed.
  virtual void Refresh() = 0;

 signals:
  // This panel changed which box or chip is selected, or added or removed one.
  void SelectionChanged();

 protected:
  BenchTarget& Target() { return target_; }

 private:
  BenchTarget& target_;
};

}  // namespace orvexa::bench
