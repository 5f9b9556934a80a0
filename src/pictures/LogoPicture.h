#pragma once

#include <QImage>

namespace orvexa::pictures {

// The maker's logo for the main window's 112 x 36 header area, drawn at three
// times that size on a transparent ground so that it stays sharp when scaled.
QImage DrawLogo();

}  // namespace orvexa::pictures
