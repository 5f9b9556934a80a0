/*
 * Paints the icon from back to front: bezel and face, ticks, needle, hub. Lengths are fractions of
 * the face radius that DrawBezelAndFace returns, about 119.4 pixels here.
 */
#include "pictures/ApplicationIcon.h"

#include <QPainter>
#include <QPainterPath>

#include "pictures/DrawingHelpers.h"

namespace orvexa::pictures {

QImage DrawApplicationIcon() {
  constexpr int kSize = 256;
  QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  PrepareSmoothPainter(painter);
  const double face = DrawBezelAndFace(painter, kSize);
  const QPointF centre(kSize / 2.0, kSize / 2.0);

  // Bold ticks only: at icon sizes anything finer turns to grey.
  for (int deg = 0; deg < 360; deg += 30) {
    // The four quarter ticks start further in, at about 79 pixels from the centre against 88 for
    // the other eight; all end at 105.
    const bool major = deg % 90 == 0;
    DrawTick(painter, centre, face * (major ? 0.66 : 0.74), face * 0.88, deg,
             QPen(major ? kInk : kMutedInk, major ? 9.0 : 5.0, Qt::SolidLine, Qt::FlatCap));
  }

  // The needle is a thin kite: tip at 50 degrees, short tail opposite, and a shoulder on either
  // side of the centre.
  const double needleDeg = 50.0;
  QPainterPath needle;
  needle.moveTo(Polar(centre, face * 0.84, needleDeg));
  needle.lineTo(Polar(centre, face * 0.09, needleDeg + 90));
  needle.lineTo(Polar(centre, face * 0.22, needleDeg + 180));
  needle.lineTo(Polar(centre, face * 0.09, needleDeg - 90));
  needle.closeSubpath();
  painter.setPen(QPen(QColor(120, 28, 10), 2.0));
  painter.setBrush(QColor(222, 66, 28));
  painter.drawPath(needle);

  // The hub comes after the needle and, at 0.12 against 0.09, hides its shoulders.
  painter.setPen(Qt::NoPen);
  painter.setBrush(kInk);
  painter.drawEllipse(centre, face * 0.12, face * 0.12);
  painter.setBrush(kAccent);
  painter.drawEllipse(centre, face * 0.045, face * 0.045);
  return image;
}

}  // namespace orvexa::pictures
