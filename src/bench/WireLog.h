#pragma once

#include <QString>

#include "BenchPanel.h"

class QCheckBox;
class QPlainTextEdit;

namespace orvexa::bench {

// The last commands on the selected box's wire, the newest at the bottom,
// with their replies. The main window's routine polling can be hidden so
// that the rest stands out, and the log can be held still to read it.
class WireLog final : public BenchPanel {
  Q_OBJECT

 public:
  static constexpr int kShownCommands = 14;

  explicit WireLog(BenchTarget& target, QWidget* parent = nullptr);

  void Reload() override;
  void Refresh() override;

 private:
  QPlainTextEdit* text_;
  QCheckBox* hidePollingBox_;
  QCheckBox* pauseBox_;
  QString shownText_;
};

}  // namespace orvexa::bench
