#include "widgets/GlyphButton.h"

#include <QIcon>

#include "widgets/GlyphStrip.h"

namespace orvexa::widgets {

GlyphButton::GlyphButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  // Only the weight is set here; family and size still follow the parent.
  QFont bold;
  bold.setBold(true);
  setFont(bold);
}

void GlyphButton::SetGlyph(const QPixmap& strip, int imageCount) {
  const QList<QPixmap> images = SplitGlyphStrip(strip, imageCount);
  QIcon icon;
  if (!images.isEmpty()) {
    icon.addPixmap(images[0], QIcon::Normal);
    setIconSize(images[0].deviceIndependentSize().toSize());
  }
  if (images.size() > 1) {
    icon.addPixmap(images[1], QIcon::Disabled);
  }
  setIcon(icon);
}

}  // namespace orvexa::widgets
