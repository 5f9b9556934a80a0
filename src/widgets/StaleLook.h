#pragma once

#include <QColor>
#include <QImage>

// How a view draws a value that is no longer current: greyed, so that it is
// never taken for a live one.
namespace orvexa {

// The text colour of a value that is no longer current.
QColor StaleTextColour();

// `image` in shades of grey, lightened towards white.
QImage Greyed(const QImage& image);

}  // namespace orvexa
