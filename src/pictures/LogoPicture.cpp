/*
 * Paints the logo on a transparent image: a ring mark in the left square, then the name to its
 * right, shrunk only when too wide.
 */
#include "pictures/LogoPicture.h"

#include <QFontMetricsF>
#include <QPainter>

#include "pictures/DrawingHelpers.h"

namespace orvexa::pictures {

QImage DrawLogo() {
  constexpr int kWidth = 336;
  constexpr int kHeight = 108;
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  PrepareSmoothPainter(painter);

  // The mark: an encoder ring with its orange sector and the read-out spot.
  const QPointF centre(kHeight / 2.0, kHeight / 2.0);
  const double ring = 34.0;
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(kInk, 11.0, Qt::SolidLine, Qt::FlatCap));
  painter.drawEllipse(centre, ring, ring);
  const QRectF ringBox(centre.x() - ring, centre.y() - ring, 2 * ring, 2 * ring);
  painter.setPen(QPen(kAccent, 11.0, Qt::SolidLine, Qt::FlatCap));
  // Qt takes arc angles in sixteenths of a degree, counter-clockwise from 3 o'clock: this covers
  // 20 to 130 degrees.
  painter.drawArc(ringBox, 20 * 16, 110 * 16);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kAccent);
  painter.drawEllipse(centre, 9.0, 9.0);

  // The name, sized to fill the rest of the width.
  const QString name = QStringLiteral("orvexa");
  QFont font = SansFont(64, QFont::Bold);
  font.setLetterSpacing(QFont::PercentageSpacing, 96);
  const double left = kHeight + 6.0;
  const double room = kWidth - left - 4.0;
  const double natural = QFontMetricsF(font).horizontalAdvance(name);
  // The room is 336 - 114 - 4 = 218. A natural width of 250 gives 64 * 218 / 250 = 55.8, cut to 55
  // so rounding cannot widen the name.
  if (natural > room) {
    font.setPixelSize(static_cast<int>(64 * room / natural));
  }
  painter.setFont(font);
  painter.setPen(kInk);
  // Measured after any shrinking, since the baseline depends on the final capital height.
  const QFontMetricsF metrics(font);
  const double baseline = (kHeight + metrics.capHeight()) / 2.0 + 2.0;
  painter.drawText(QPointF(left, baseline), name);
  return image;
}

}  // namespace orvexa::pictures
