/*
 * Paints a picture fitted into the widget over a white palette fill, and turns a left press into a
 * signal. SetPicture keeps the pixmap and requests a repaint, which draws nothing while the pixmap
 * is null.
 */
#include "mainwindow/LogoImage.h"

#include <QMouseEvent>
#include <QPainter>

namespace orvexa::mainwindow {

LogoImage::LogoImage(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::PointingHandCursor);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
}

void LogoImage::SetPicture(const QPixmap& picture) {
  picture_ = picture;
  update();
}

void LogoImage::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) {
    return;
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // A 200 by 50 picture in a 112 by 36 widget becomes 112 by 28, drawn 4 pixels down.
  const QSize fitted = picture_.size().scaled(size(), Qt::KeepAspectRatio);
  const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                     fitted);
  painter.drawPixmap(target, picture_);
}

void LogoImage::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    emit clicked();
  }
  QWidget::mousePressEvent(event);
}

}  // namespace orvexa::mainwindow
