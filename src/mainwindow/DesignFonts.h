#pragma once

#include <QFont>
#include <QString>

namespace orvexa::mainwindow {

// A font of the window's design: a face at a size in pixels. Where the system
// lacks the face, the substitutes registered by InstallFontSubstitutes serve.
QFont DesignFont(const QString& family, int pixelSize, bool bold = false);

// Registers close faces of the same size for the design's faces that a
// system may lack (for example on Linux).
void InstallFontSubstitutes();

}  // namespace orvexa::mainwindow
