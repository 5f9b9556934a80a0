/*
 * Builds fonts by face name and pixel size, and registers the faces Qt tries in turn when a named
 * one is absent.
 */
#include "mainwindow/DesignFonts.h"

#include <QStringList>

namespace orvexa::mainwindow {

// A pixel size, unlike a point size, does not scale with the screen's logical DPI.
QFont DesignFont(const QString& family, int pixelSize, bool bold) {
  QFont font(family);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

void InstallFontSubstitutes() {
  // Metric-compatible faces first, so captions keep the widths they were
  // designed for.
  QFont::insertSubstitutions("Tahoma", {"Liberation Sans", "Arial", "DejaVu Sans"});
  QFont::insertSubstitutions("Arial Narrow",
                             {"Liberation Sans Narrow", "DejaVu Sans Condensed", "Arial"});
  QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "DejaVu Sans", "Arial"});
  QFont::insertSubstitutions("MS Reference Sans Serif",
                             {"Liberation Sans", "Verdana", "DejaVu Sans"});
}

}  // namespace orvexa::mainwindow
