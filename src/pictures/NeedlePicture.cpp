#include "pictures/NeedlePicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "pictures/DrawingHelpers.h"

namespace orvexa::pictures {

QImage DrawNeedle(int faceSize) {
  // The tip stops just inside the scale ring; the tail balances the look.
  const double length = 0.296 * faceSize;
  const double tail = 0.065 * faceSize;
  const double hub = 0.027 * faceSize;
  const double halfBase = 0.0095 * faceSize;

  const int halfWidth = static_cast<int>(std::ceil(length)) + 3;
  const int halfHeight = static_cast<int>(std::ceil(hub)) + 3;
  QImage image(2 * halfWidth + 1, 2 * halfHeight + 1, QImage::Format_RGB32);
  // Pure white is the transparent colour; nothing of the needle may use it.
  image.fill(Qt::white);

  QPainter painter(&image);
  PrepareSmoothPainter(painter);
  painter.translate(halfWidth, halfHeight);  // the pivot

  QPainterPath shaft;
  shaft.moveTo(length, -0.8);
  shaft.lineTo(length, 0.8);
  shaft.lineTo(0, halfBase);
  shaft.lineTo(-tail, halfBase * 1.2);
  shaft.lineTo(-tail, -halfBase * 1.2);
  shaft.lineTo(0, -halfBase);
  shaft.closeSubpath();
  QLinearGradient shade(0, -halfBase, 0, halfBase);
  shade.setColorAt(0.0, QColor(236, 86, 40));
  shade.setColorAt(0.5, QColor(214, 58, 24));
  shade.setColorAt(1.0, QColor(168, 38, 14));
  painter.setPen(QPen(QColor(120, 28, 10), 1.0));
  painter.setBrush(shade);
  painter.drawPath(shaft);

  // The counterweight end of the tail in the panel's ink colour.
  QPainterPath weight;
  weight.addRoundedRect(QRectF(-tail, -halfBase * 1.6, tail * 0.45, halfBase * 3.2), 2, 2);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kInk);
  painter.drawPath(weight);

  QRadialGradient cap(QPointF(-hub * 0.3, -hub * 0.3), hub * 1.4);
  cap.setColorAt(0.0, QColor(120, 132, 146));
  cap.setColorAt(1.0, QColor(24, 32, 42));
  painter.setBrush(cap);
  painter.setPen(QPen(QColor(16, 22, 30), 1.0));
  painter.drawEllipse(QPointF(0, 0), hub, hub);
  painter.setBrush(kAccent);
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QPointF(0, 0), hub * 0.3, hub * 0.3);
  return image;
}

}  // namespace orvexa::pictures
