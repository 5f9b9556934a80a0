#include "WireLog.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QStringList>

#include "BenchTarget.h"
#include "VirtualBox.h"
#include "WireText.h"

namespace orvexa::bench {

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
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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

  connect(hidePollingBox_, &QCheckBox::toggled, this, &WireLog::Refresh);
  connect(pauseBox_, &QCheckBox::toggled, this, &WireLog::Refresh);
}

void WireLog::Reload() {
  shownText_.clear();
  text_->clear();
  Refresh();
}

void WireLog::Refresh() {
  if (pauseBox_->isChecked()) {
    return;
  }
  sim::VirtualBox* box = Target().Box();
  QStringList lines;
  if (box != nullptr) {
    const auto& log = box->CommandLog();
    const bool hidePolling = hidePollingBox_->isChecked();
    for (auto it = log.rbegin(); it != log.rend() && lines.size() < kShownCommands; ++it) {
      if (!hidePolling || !IsRoutinePoll(*it)) {
        lines.prepend(WireCommandText(*it));
      }
    }
  }
  QString text = lines.join(QLatin1Char('\n'));
  if (text != shownText_) {
    shownText_ = std::move(text);
    text_->setPlainText(shownText_);
  }
}

}  // namespace orvexa::bench
