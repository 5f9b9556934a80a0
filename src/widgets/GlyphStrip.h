#pragma once

#include <QList>
#include <QPixmap>

namespace orvexa::widgets {

// A button glyph is one picture holding its state images side by side, each
// an equal share of the width. Returns the `count` images from left to
// right; an empty list for a null picture or a count below 1.
QList<QPixmap> SplitGlyphStrip(const QPixmap& strip, int count);

}  // namespace orvexa::widgets
