#pragma once

#include <QPixmap>
#include <QPushButton>

namespace orvexa::widgets {

// A push button with a bold caption and a picture beside it. The glyph is a
// strip of one image (normal) or two side by side (normal, disabled); with
// one image the disabled look is derived from it.
class GlyphButton : public QPushButton {
  Q_OBJECT

 public:
  explicit GlyphButton(const QString& caption, QWidget* parent = nullptr);

  void SetGlyph(const QPixmap& strip, int imageCount);
};

}  // namespace orvexa::widgets
