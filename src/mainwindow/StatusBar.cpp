/*
 * Lays out a row of sunken labels and one more label that covers them all while a note is up. The
 * constructor fixes each panel's left edge and width; later resizes change only the heights and
 * the note's rectangle. Texts set during a note go to the covered labels.
 */
#include "mainwindow/StatusBar.h"

#include <QLabel>

namespace orvexa::mainwindow {

namespace {

QLabel* SunkenLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setIndent(2);
  return label;
}

}  // namespace

StatusBar::StatusBar(const QList<int>& panelWidths, QWidget* parent)
    : QFrame(parent), note_(nullptr) {
  setAutoFillBackground(true);  // hides what lies beneath the bar
  int left = 0;
  // Widths of 200 and 150 put the panels at x = 0 and 200.
  for (const int width : panelWidths) {
    QLabel* panel = SunkenLabel(this);
    panel->setGeometry(left, 0, width, height());
    left += width;
    panels_.append(panel);
  }
  note_ = SunkenLabel(this);
  note_->setObjectName("StatusNote");
  note_->setAutoFillBackground(true);  // over the panels, not through them
  note_->setGeometry(rect());
  note_->hide();
}

void StatusBar::resizeEvent(QResizeEvent* event) {
  for (QLabel* panel : panels_) {
    panel->resize(panel->width(), height());
  }
  note_->setGeometry(rect());
  QFrame::resizeEvent(event);
}

void StatusBar::ShowNote(const QString& text, const QString& hint) {
  note_->setText(text);
  note_->setToolTip(hint);
  note_->raise();
  note_->show();
}

void StatusBar::ClearNote() {
  note_->hide();
  note_->clear();
  note_->setToolTip({});
}

QString StatusBar::Note() const {
  // Unlike isVisible(), isHidden() stays false for a shown note while the window itself is not
  // shown.
  return note_->isHidden() ? QString() : note_->text();
}

void StatusBar::SetPanelText(int panel, const QString& text) {
  // An index out of range yields null, and the text is dropped.
  if (QLabel* label = panels_.value(panel)) {
    label->setText(text);
  }
}

QString StatusBar::PanelText(int panel) const {
  const QLabel* label = panels_.value(panel);
  return label != nullptr ? label->text() : QString();
}

}  // namespace orvexa::mainwindow
