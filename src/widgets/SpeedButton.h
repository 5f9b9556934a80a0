#pragma once

#include <QList>
#include <QPixmap>
#include <QToolButton>

namespace orvexa::widgets {

// A flat picture button with two states: up, and down until clicked again.
// Its glyph is a strip of four images: up, disabled, pressed by the mouse,
// and held down. A user's click toggles the state and raises `clicked`;
// SetDown changes the state without raising anything.
class SpeedButton : public QToolButton {
  Q_OBJECT

 public:
  enum GlyphImage { kUpImage = 0, kDisabledImage = 1, kPressedImage = 2, kDownImage = 3 };

  explicit SpeedButton(QWidget* parent = nullptr);

  bool Down() const { return isChecked(); }
  void SetDown(bool down);

  // The strip holds four images side by side.
  void SetGlyph(const QPixmap& strip);
  // Which image of the glyph the button shows in its current state.
  GlyphImage ShownImage() const;

 signals:
  // Raised when the mouse pointer enters, before the tooltip shows: the
  // owner may set the tooltip text here.
  void mouseEntered();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<QPixmap> images_;
};

}  // namespace orvexa::widgets
