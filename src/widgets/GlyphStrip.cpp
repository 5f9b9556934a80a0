/*
 * Cuts a picture into equal, full-height copies, left to right.
 */
#include "widgets/GlyphStrip.h"

namespace orvexa::widgets {

QList<QPixmap> SplitGlyphStrip(const QPixmap& strip, int count) {
  if (strip.isNull() || count < 1) {
    return {};
  }
  // Whole-pixel division: 50 columns for 3 images gives 16 each, and the last 2 columns go into
  // none.
  const int imageWidth = strip.width() / count;
  QList<QPixmap> images;
  images.reserve(count);
  for (int index = 0; index < count; ++index) {
    images.append(strip.copy(index * imageWidth, 0, imageWidth, strip.height()));
  }
  return images;
}

}  // namespace orvexa::widgets
