#pragma once

#include <QImage>

namespace orvexa::pictures {

// The program's icon: a small dial with its needle, 256 x 256, transparent
// around the round bezel.
QImage DrawApplicationIcon();

}  // namespace orvexa::pictures
