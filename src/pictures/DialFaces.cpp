#include "pictures/DialFaces.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "pictures/DrawingHelpers.h"

namespace orvexa::pictures {
namespace {

// Radii of a scale's ring and ticks, in fractions of the face's side. The
// panel writes its labels around three quarters of the radius with their
// left end at a fixed offset, so a label reaches further in on the left; the
// ticks stay inside, so that no label ever sits on a tick.
struct ScaleRadii {
  double ring;
  double majorInner;
  double mediumInner;
  double minorInner;
};
// Position labels are at most four characters.
constexpr ScaleRadii kPositionScale{0.303, 0.247, 0.270, 0.284};
// "1024 Hz" and the like are longer and need more room.
constexpr ScaleRadii kTachoScale{0.272, 0.216, 0.239, 0.253};

QImage BlankSquare(int size) {
  QImage image(size, size, QImage::Format_RGB32);
  image.fill(QColor(240, 241, 243));
  return image;
}

void DrawCaption(QPainter& painter, int size, double centreY, const QString& text) {
  painter.setPen(kMutedInk);
  QFont font = SansFont(qRound(size * 0.026), QFont::DemiBold);
  font.setLetterSpacing(QFont::PercentageSpacing, 130);
  painter.setFont(font);
  const QRectF box(0, centreY * size - size * 0.03, size, size * 0.06);
  painter.drawText(box, Qt::AlignCenter, text);
}

void DrawCentreMark(QPainter& painter, QPointF centre, int size) {
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(kMutedInk, size * 0.003));
  painter.drawEllipse(centre, size * 0.04, size * 0.04);
  painter.setBrush(kInk);
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(centre, size * 0.008, size * 0.008);
}

void DrawScaleRing(QPainter& painter, QPointF centre, int size, double radius, double fromDeg,
                   double spanDeg) {
  const double r = radius * size;
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(kInk, size * 0.004, Qt::SolidLine, Qt::FlatCap));
  // drawArc counts sixteenths of a degree counter-clockwise from 3 o'clock.
  const int start = qRound((90.0 - fromDeg) * 16);
  painter.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), start,
                  -qRound(spanDeg * 16));
}

void DrawZeroButton(QPainter& painter, int size) {
  const QRectF button(kZeroButtonFraction.x() * size, kZeroButtonFraction.y() * size,
                      kZeroButtonFraction.width() * size, kZeroButtonFraction.height() * size);
  const double radius = button.height() / 2;

  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 45));
  painter.drawRoundedRect(button.translated(0, size * 0.003), radius, radius);

  QLinearGradient fill(button.topLeft(), button.bottomLeft());
  fill.setColorAt(0.0, kAccent.lighter(112));
  fill.setColorAt(1.0, kAccentDark);
  painter.setBrush(fill);
  painter.setPen(QPen(kAccentDark.darker(115), size * 0.002));
  painter.drawRoundedRect(button, radius, radius);

  QFont font = SansFont(qRound(button.height() * 0.62), QFont::Bold);
  font.setLetterSpacing(QFont::PercentageSpacing, 115);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(button, Qt::AlignCenter, QStringLiteral("ZERO"));
}

enum class Tick { kMinor, kMedium, kMajor };

void DrawScaleTick(QPainter& painter, QPointF centre, int size, const ScaleRadii& radii, Tick tick,
                   double clockDegrees) {
  switch (tick) {
    case Tick::kMajor:
      DrawTick(painter, centre, radii.majorInner * size, radii.ring * size, clockDegrees,
               QPen(kInk, size * 0.008, Qt::SolidLine, Qt::FlatCap));
      break;
    case Tick::kMedium:
      DrawTick(painter, centre, radii.mediumInner * size, radii.ring * size, clockDegrees,
               QPen(kInk, size * 0.0035, Qt::SolidLine, Qt::FlatCap));
      break;
    case Tick::kMinor:
      DrawTick(painter, centre, radii.minorInner * size, radii.ring * size, clockDegrees,
               QPen(kMutedInk, size * 0.0025, Qt::SolidLine, Qt::FlatCap));
      break;
  }
}

}  // namespace

QImage DrawPositionFace(int size) {
  QImage image = BlankSquare(size);
  QPainter painter(&image);
  PrepareSmoothPainter(painter);
  DrawBezelAndFace(painter, size);
  const QPointF centre(size / 2.0, size / 2.0);

  for (int deg = 0; deg < 360; deg += 5) {
    const Tick tick = deg % 45 == 0 ? Tick::kMajor : deg % 15 == 0 ? Tick::kMedium : Tick::kMinor;
    DrawScaleTick(painter, centre, size, kPositionScale, tick, deg);
  }
  DrawScaleRing(painter, centre, size, kPositionScale.ring, 0, 360);

  // The zero reference: an orange pointer at the top of the scale.
  const double tip = (kPositionScale.majorInner - 0.012) * size;
  QPainterPath marker;
  marker.moveTo(Polar(centre, tip, 0));
  marker.lineTo(Polar(centre, tip - size * 0.03, -4.5));
  marker.lineTo(Polar(centre, tip - size * 0.03, 4.5));
  marker.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(kAccent);
  painter.drawPath(marker);

  DrawCaption(painter, size, 0.37, QStringLiteral("POSITION"));
  DrawCentreMark(painter, centre, size);
  DrawZeroButton(painter, size);
  return image;
}

QImage DrawTachoFace(int size) {
  QImage image = BlankSquare(size);
  QPainter painter(&image);
  PrepareSmoothPainter(painter);
  DrawBezelAndFace(painter, size);
  const QPointF centre(size / 2.0, size / 2.0);

  // Speed bands under the scale: normal, high, top of the range.
  const double bandRadius = (kTachoScale.majorInner - 0.024) * size;
  const QRectF bandBox(centre.x() - bandRadius, centre.y() - bandRadius, 2 * bandRadius,
                       2 * bandRadius);
  struct Band {
    double fromDeg, toDeg;
    QColor colour;
  };
  const Band bands[] = {{-120, 30, QColor(92, 178, 112)},
                        {30, 84, QColor(240, 190, 60)},
                        {84, 120, QColor(222, 84, 60)}};
  for (const Band& band : bands) {
    painter.setPen(QPen(band.colour, size * 0.016, Qt::SolidLine, Qt::FlatCap));
    painter.drawArc(bandBox, qRound((90.0 - band.fromDeg) * 16),
                    -qRound((band.toDeg - band.fromDeg) * 16));
  }

  // 240 degrees in eight steps of 30, each split in four, from 8 to 4 o'clock.
  for (int step = 0; step <= 32; ++step) {
    const Tick tick = step % 4 == 0 ? Tick::kMajor : step % 2 == 0 ? Tick::kMedium : Tick::kMinor;
    DrawScaleTick(painter, centre, size, kTachoScale, tick, -120.0 + step * 7.5);
  }
  DrawScaleRing(painter, centre, size, kTachoScale.ring, -120, 240);

  DrawCaption(painter, size, 0.705, QStringLiteral("TACHO"));
  DrawCentreMark(painter, centre, size);
  return image;
}

}  // namespace orvexa::pictures
