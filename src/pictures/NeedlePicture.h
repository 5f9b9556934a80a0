#pragma once

#include <QImage>

namespace orvexa::pictures {

// The needle for a dial face of `faceSize` pixels: drawn from the picture's
// centre towards its right edge (3 o'clock), on pure white, which the panel
// makes transparent. Width and height are odd, so the centre is a pixel.
QImage DrawNeedle(int faceSize);

}  // namespace orvexa::pictures
