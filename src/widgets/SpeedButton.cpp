#include "widgets/SpeedButton.h"

#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include "widgets/GlyphStrip.h"

namespace orvexa::widgets {

namespace {

constexpr int kGlyphImages = 4;

}  // namespace

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent) {
  setCheckable(true);
  setAutoRaise(true);
  setFocusPolicy(Qt::NoFocus);
}

void SpeedButton::SetDown(bool down) {
  // setChecked raises toggled only; `clicked` stays the user's.
  setChecked(down);
}

void SpeedButton::SetGlyph(const QPixmap& strip) {
  images_ = SplitGlyphStrip(strip, kGlyphImages);
  update();
}

SpeedButton::GlyphImage SpeedButton::ShownImage() const {
  if (!isEnabled()) {
    return kDisabledImage;
  }
  // QAbstractButton::isDown is the mouse press in progress.
  if (isDown()) {
    return kPressedImage;
  }
  return isChecked() ? kDownImage : kUpImage;
}

void SpeedButton::enterEvent(QEnterEvent* event) {
  emit mouseEntered();
  QToolButton::enterEvent(event);
}

void SpeedButton::paintEvent(QPaintEvent* event) {
  if (images_.isEmpty()) {
    QToolButton::paintEvent(event);
    return;
  }
  QStylePainter painter(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  // Flat: a frame only while the pointer is over it or it is down.
  if (option.state & (QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On)) {
    painter.drawPrimitive(QStyle::PE_PanelButtonTool, option);
  }
  const QPixmap& image = images_[ShownImage()];
  QRect target(QPoint(0, 0), image.deviceIndependentSize().toSize());
  target.moveCenter(rect().center());
  painter.drawPixmap(target, image);
}

}  // namespace orvexa::widgets
