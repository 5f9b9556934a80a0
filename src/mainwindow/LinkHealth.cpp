// The box in use and how it answered the last exchanges, in the header row:
// a link that degrades shows here, not only as readouts that stop.
#include <QLabel>

#include "mainwindow/USBtoOrvexa_Main.h"

namespace orvexa::mainwindow {

namespace {

QString RepliesText(const link::ReplyHistory& replies) {
  if (replies.Failed() == 0) {
    return QStringLiteral("Replies: all on time");
  }
  return QStringLiteral("Replies: %1 of the last %2 failed")
      .arg(replies.Failed())
      .arg(link::ReplyHistory::kLength);
}

void SetTextColour(QLabel* label, const QColor& colour) {
  if (label->palette().color(QPalette::WindowText) == colour) {
    return;
  }
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

}  // namespace

void TForm1::ShowLinkHealth() {
  if (state_.FTHandle == 0) {
    LblBoxSerial->clear();
    LblReplies->clear();
    return;
  }
  // The open box is the one opened last.
  LblBoxSerial->setText(QStringLiteral("Box ") + QString::fromStdString(state_.LastOpenedSerial));
  LblReplies->setText(RepliesText(state_.Replies));
  SetTextColour(LblReplies, state_.Replies.Failed() == 0 ? palette().color(QPalette::WindowText)
                                                         : QColor(255, 0, 0));
}

}  // namespace orvexa::mainwindow
