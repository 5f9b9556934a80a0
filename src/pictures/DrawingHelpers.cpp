/*
 * Supplies the geometry, dial body, font and painter settings that the pictures are built from.
 * DrawTick places its ends with Polar, so both read angles as a clock does. The drawing functions
 * leave their pen and brush set on the painter, so callers choose their own before drawing on.
 */
#include "pictures/DrawingHelpers.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QStringList>
#include <cmath>
#include <numbers>

namespace orvexa::pictures {

// Screen y grows downwards, hence the minus: with radius 10, 0 degrees gives (0, -10) from the
// centre and 90 degrees gives (10, 0).
QPointF Polar(QPointF centre, double radius, double clockDegrees) {
  const double radians = clockDegrees * std::numbers::pi / 180.0;
  return centre + QPointF(radius * std::sin(radians), -radius * std::cos(radians));
}

void DrawTick(QPainter& painter, QPointF centre, double inner, double outer, double clockDegrees,
              const QPen& pen) {
  painter.setPen(pen);
  painter.drawLine(Polar(centre, inner, clockDegrees), Polar(centre, outer, clockDegrees));
}

double DrawBezelAndFace(QPainter& painter, int size) {
  const QPointF centre(size / 2.0, size / 2.0);
  // For a size of 600 the bezel's radius is 297 and the face's 283.8.
  const double outer = size / 2.0 - 3.0;
  const double face = outer - size * 0.022;

  // A soft shadow under the bezel lifts the dial off the window.
  QRadialGradient shadow(centre + QPointF(0, 3), outer + 4);
  shadow.setColorAt(0.92, QColor(0, 0, 0, 70));
  shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(shadow);
  painter.drawEllipse(centre + QPointF(0, 3), outer + 4, outer + 4);

  // Brushed metal: light from the top left.
  QLinearGradient metal(0, 0, size, size);
  metal.setColorAt(0.0, QColor(236, 239, 243));
  metal.setColorAt(0.45, QColor(168, 176, 186));
  metal.setColorAt(1.0, QColor(92, 100, 112));
  painter.setBrush(metal);
  painter.setPen(QPen(QColor(70, 78, 90), 1.5));
  painter.drawEllipse(centre, outer, outer);

  // This gradient runs against the metal's, dark at the top left, so the 3-pixel ring left around
  // the face looks sunken.
  QLinearGradient inset(size, size, 0, 0);
  inset.setColorAt(0.0, QColor(232, 236, 240));
  inset.setColorAt(1.0, QColor(120, 128, 140));
  painter.setBrush(inset);
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(centre, face + 3.0, face + 3.0);

  QRadialGradient paper(centre + QPointF(-size * 0.12, -size * 0.14), face * 1.25);
  paper.setColorAt(0.0, QColor(255, 255, 255));
  paper.setColorAt(0.7, QColor(246, 247, 249));
  paper.setColorAt(1.0, QColor(228, 231, 236));
  painter.setBrush(paper);
  painter.drawEllipse(centre, face, face);
  return face;
}

QFont SansFont(int pixelSize, QFont::Weight weight) {
  QFont font;
  font.setFamilies(
      {"Liberation Sans", "Nimbus Sans", "Arial", "Helvetica", "DejaVu Sans", "Noto Sans"});
  font.setStyleHint(QFont::SansSerif, QFont::PreferAntialias);
  // A size in pixels keeps text in proportion to the picture whatever the screen resolution.
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  return font;
}

void PrepareSmoothPainter(QPainter& painter) {
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
}

}  // namespace orvexa::pictures
