#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

#include "bench/BenchPanel.h"
#include "sim/VirtualBox.h"

class QCheckBox;
class QPlainTextEdit;

namespace orvexa::bench {

// The last commands on the selected box's wire, the newest at the bottom,
// with their replies. The main window's routine polling can be hidden so
// that the rest stands out, and the log can be held still to read it. The
// log keeps its own copy of the last kKeptCommands commands of each view, so
// hidden polling never pushes the program's other commands out of it.
class WireLog final : public BenchPanel {
  Q_OBJECT

 public:
  static constexpr int kShownCommands = 14;  // in view without scrolling
  static constexpr int kKeptCommands = 200;

  explicit WireLog(BenchTarget& target, QWidget* parent = nullptr);

  void Reload() override;
  void Refresh() override;

 private:
  // Copies the commands the box logged since the last look into the kept
  // lists; the lines of the new ones the view shows, in order.
  QStringList TakeNewCommands();
  const std::deque<sim::WireCommand>& ShownList() const;
  // The whole text anew from the kept list of the view shown.
  void ShowKept();

  QPlainTextEdit* text_;
  QCheckBox* hidePollingBox_;
  QCheckBox* pauseBox_;
  // The box whose commands are kept, and the last command taken from it.
  sim::VirtualBox* box_ = nullptr;
  std::optional<sim::WireCommand> lastTaken_;
  std::deque<sim::WireCommand> allCommands_;
  std::deque<sim::WireCommand> otherThanPolling_;
  // The text lags behind the kept lists while the log is held.
  bool behind_ = false;
};

}  // namespace orvexa::bench
