/*
 * Paints a check box by hand, with its caption word-wrapped beside the indicator. TextRect gives
 * paintEvent one rectangle for both the caption and the focus frame, so the two stay aligned.
 */
#include "mainwindow/WrappingCheckBox.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace orvexa::mainwindow {

WrappingCheckBox::WrappingCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent) {}

// Starts 4 pixels right of the indicator and takes the rest: with its right edge at 12 and a width
// of 120, the text gets 104 pixels from x = 16.
QRect WrappingCheckBox::TextRect() const {
  QStyleOptionButton option;
  initStyleOption(&option);
  const QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
  const int left = indicator.right() + 4;
  return QRect(left, 0, width() - left, height());
}

void WrappingCheckBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  QStyleOptionButton indicator = option;
  indicator.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
  indicator.rect.moveTop((height() - indicator.rect.height()) / 2);
  painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);
  painter.drawItemText(TextRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, palette(),
                       isEnabled(), text(), QPalette::WindowText);
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = TextRect();
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

// Takes clicks anywhere in the widget, so every wrapped caption line toggles the box.
bool WrappingCheckBox::hitButton(const QPoint& pos) const {
  return rect().contains(pos);
}

}  // namespace orvexa::mainwindow
