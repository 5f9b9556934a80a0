/*
 * Keeps and shows the latest commands from the selected box's log. Each Refresh first takes the
 * commands added since the last one into two bounded lists, one with everything and one without
 * routine polls, and then either appends the new lines or rebuilds the text. The flag behind_
 * marks text that no longer matches the lists, after a change of box or filter or while the log is
 * held, and stays set until ShowKept rebuilds it.
 */
#include "bench/WireLog.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "bench/BenchTarget.h"
#include "bench/WireText.h"

namespace orvexa::bench {

namespace {

// Commands carry no number of their own here, so the tick, request and reply together identify
// one.
bool SameCommand(const sim::WireCommand& a, const sim::WireCommand& b) {
  return a.tick == b.tick && a.request == b.request && a.reply == b.reply;
}

void Keep(std::deque<sim::WireCommand>& list, const sim::WireCommand& command) {
  list.push_back(command);
  while (list.size() > static_cast<std::size_t>(WireLog::kKeptCommands)) {
    list.pop_front();
  }
}

}  // namespace

WireLog::WireLog(BenchTarget& target, QWidget* parent)
    : BenchPanel(tr("Last commands on the wire"), target, parent),
      text_(new QPlainTextEdit),
      hidePollingBox_(new QCheckBox(tr("&Hide polling (V, X, Z 04)"))),
      pauseBox_(new QCheckBox(tr("H&old"))) {
  setObjectName("wireLog");
  text_->setObjectName("wireText");
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  text_->setMaximumBlockCount(kKeptCommands);
  const int lineHeight = text_->fontMetrics().lineSpacing();
  text_->setFixedHeight(lineHeight * kShownCommands + 2 * text_->frameWidth() +
                        2 * static_cast<int>(text_->document()->documentMargin()));
  text_->setToolTip(tr("Command letter and bytes \u2192 the box's reply, in hexadecimal"));
  hidePollingBox_->setObjectName("wireHidePolling");
  hidePollingBox_->setToolTip(
      tr("Leave out the outputs read, the bus scan and the supply query the main window makes "
         "on its own"));
  pauseBox_->setObjectName("wireHold");
  pauseBox_->setToolTip(tr("Hold the log still to read it"));

  auto* grid = new QGridLayout(this);
  grid->addWidget(text_, 0, 0, 1, 3);
  grid->addWidget(hidePollingBox_, 1, 0);
  grid->addWidget(pauseBox_, 1, 2);
  grid->setColumnStretch(1, 1);

  connect(hidePollingBox_, &QCheckBox::toggled, this, [this] {
    // The other list now applies, so appending is not enough. While the log is held, the rebuild
    // waits until it is released.
    behind_ = true;
    Refresh();
  });
  connect(pauseBox_, &QCheckBox::toggled, this, &WireLog::Refresh);
}

void WireLog::Reload() {
  // Makes Refresh treat the selected box as new, even if it was already shown, and read its log
  // from the start.
  box_ = nullptr;
  Refresh();
}

void WireLog::Refresh() {
  if (Target().Box() != box_) {
    box_ = Target().Box();
    lastTaken_.reset();
    allCommands_.clear();
    otherThanPolling_.clear();
    behind_ = true;
  }
  // Runs even while the log is held, because the box may drop old commands before the release.
  const QStringList shownNew = TakeNewCommands();
  if (pauseBox_->isChecked()) {
    // An earlier miss stays noted when nothing new arrives. Hidden polls do not count, so
    // releasing after polls alone leaves the text and its scroll position as they were.
    behind_ = behind_ || !shownNew.empty();
    return;
  }
  if (behind_) {
    // The new commands are already in the kept lists, so appending shownNew as well would show
    // them twice.
    ShowKept();
    return;
  }
  // Added at the end, the text scrolls on with them unless the user has
  // scrolled back to read; the oldest lines beyond the kept number go.
  for (const QString& line : shownNew) {
    text_->appendPlainText(line);
  }
}

QStringList WireLog::TakeNewCommands() {
  QStringList shownNew;
  if (box_ == nullptr) {
    return shownNew;
  }
  const std::deque<sim::WireCommand>& log = box_->CommandLog();
  // The box keeps a limited log and can be cleared, so the new commands are
  // those after the last one taken; when that one is gone, all are new.
  auto first = log.begin();
  if (lastTaken_) {
    // Searches from the newest end. With A, B, C, D in the log and B taken last, first points to
    // C, so C and D are new.
    for (auto it = log.end(); it != log.begin();) {
      --it;
      if (SameCommand(*it, *lastTaken_)) {
        first = it + 1;
        break;
      }
    }
  }
  const bool hidePolling = hidePollingBox_->isChecked();
  for (auto it = first; it != log.end(); ++it) {
    Keep(allCommands_, *it);
    if (!IsRoutinePoll(*it)) {
      // A list of its own, with its own limit, keeps frequent polls from pushing out the rarer
      // commands.
      Keep(otherThanPolling_, *it);
    }
    if (!hidePolling || !IsRoutinePoll(*it)) {
      shownNew.append(WireCommandText(*it));
    }
  }
  if (first != log.end()) {
    // Moves past hidden polls too, or the next call would take them into the lists again.
    lastTaken_ = log.back();
  }
  return shownNew;
}

const std::deque<sim::WireCommand>& WireLog::ShownList() const {
  return hidePollingBox_->isChecked() ? otherThanPolling_ : allCommands_;
}

void WireLog::ShowKept() {
  QStringList lines;
  for (const sim::WireCommand& command : ShownList()) {
    lines.append(WireCommandText(command));
  }
  text_->setPlainText(lines.join(QLatin1Char('\n')));
  // Replacing the text loses the scroll position, so the view is moved to the newest line.
  text_->verticalScrollBar()->setValue(text_->verticalScrollBar()->maximum());
  behind_ = false;
}

}  // namespace orvexa::bench
