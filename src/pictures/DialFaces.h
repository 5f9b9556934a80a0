#pragma once

#include <QImage>
#include <QRectF>

namespace orvexa::pictures {

// The two dial faces, square and of the same size. They carry no numbers:
// the panel writes the scale labels into them when it draws a scale.
QImage DrawPositionFace(int size);
QImage DrawTachoFace(int size);

// The zero button on the position face, in fractions of the face's side. It
// lies inside the area the panel treats as the zero spot
// (0.397 < x < 0.602, 0.681 < y < 0.733), with a margin for the pointer.
inline constexpr QRectF kZeroButtonFraction(0.407, 0.688, 0.186, 0.038);

}  // namespace orvexa::pictures
