#include "StatusBar.h"

#include <QLabel>

namespace orvexa {

StatusBar::StatusBar(const QList<int>& panelWidths, QWidget* parent) : QFrame(parent) {
  setAutoFillBackground(true);  // hides what lies beneath the bar
  int left = 0;
  for (const int width : panelWidths) {
    auto* panel = new QLabel(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setIndent(2);
    panel->setGeometry(left, 0, width, height());
    left += width;
    panels_.append(panel);
  }
}

void StatusBar::resizeEvent(QResizeEvent* event) {
  for (QLabel* panel : panels_) {
    panel->resize(panel->width(), height());
  }
  QFrame::resizeEvent(event);
}

void StatusBar::SetPanelText(int panel, const QString& text) {
  if (QLabel* label = panels_.value(panel)) {
    label->setText(text);
  }
}

QString StatusBar::PanelText(int panel) const {
  const QLabel* label = panels_.value(panel);
  return label != nullptr ? label->text() : QString();
}

}  // namespace orvexa
