#pragma once

#include "bench/BenchPanel.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace orvexa::bench {

// What goes wrong: the selected box refuses register or EEPROM writes, or
// spoils its replies (late past every window, garbled, lost, one byte short
// or too many), for every command or one command letter; an EEPROM bit of
// the selected chip sticks at a value.
class FaultsPanel final : public BenchPanel {
  Q_OBJECT

 public:
  explicit FaultsPanel(BenchTarget& target, QWidget* parent = nullptr);

  void Reload() override;
  void Refresh() override;

 private:
  void ApplyRefusals();
  void ApplyReplyFault();
  void ApplyStuckBit();

  QCheckBox* refuseWritesBox_;
  QCheckBox* refuseEepromBox_;
  QCheckBox* stuckBox_;
  QSpinBox* stuckRegisterBox_;
  QSpinBox* stuckBitBox_;
  QComboBox* stuckValueBox_;
  QComboBox* replyFaultBox_;
  QComboBox* replyCommandBox_;
};

}  // namespace orvexa::bench
