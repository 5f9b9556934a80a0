#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointF>

namespace orvexa::pictures {

// The colours every picture of the program shares.
inline const QColor kInk(38, 50, 64);          // dark slate: ticks, text, outlines
inline const QColor kMutedInk(120, 130, 142);  // minor ticks, captions
inline const QColor kAccent(247, 147, 30);     // the maker's orange
inline const QColor kAccentDark(196, 104, 10);
inline const QColor kDisabledInk(172, 178, 186);

// A point at `radius` from `centre` in the direction `clockDegrees`, measured
// clockwise from 12 o'clock, as dial scales are read.
QPointF Polar(QPointF centre, double radius, double clockDegrees);

// A radial tick between two radii.
void DrawTick(QPainter& painter, QPointF centre, double inner, double outer, double clockDegrees,
              const QPen& pen);

// The round metal bezel and the light face inside it, centred in a square of
// `size` pixels; returns the face's radius.
double DrawBezelAndFace(QPainter& painter, int size);

// A clean sans-serif face at a pixel size, whatever fonts the build machine has.
QFont SansFont(int pixelSize, QFont::Weight weight = QFont::Normal);

// Antialiased painting with round pen ends, the set-up all pictures use.
void PrepareSmoothPainter(QPainter& painter);

}  // namespace orvexa::pictures
