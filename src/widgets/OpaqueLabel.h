#pragma once

#include <QLabel>
#include <QPixmap>

#include <optional>

#include "widgets/PlainLineText.h"

namespace orvexa::widgets {

// A label that paints what lies under it itself, so that the toolkit counts
// it as opaque. A repaint of a plain label repaints the parent beneath it
// too, and a group box's frame and caption cost several times the label's
// own text; the readout repaints its labels every 50 ms. The look of the
// window under the label is rendered once and kept until the label or its
// parent changes size, place, palette, font, style, enabled state or
// activation. A change beneath that raises none of those events (a new group
// box caption, a sibling moved under the label) must be followed by an
// update() of the label. A value's text is drawn without the text engine
// where that draws the same (see PlainLineText).
class OpaqueLabel : public QLabel {
  Q_OBJECT

 public:
  explicit OpaqueLabel(const QString& text, QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void WatchParent();
  void BackgroundChanged();
  void RenderBackground();
  bool PaintsItsOwnText() const;

  QWidget* watchedParent_ = nullptr;
  QPixmap background_;
  // Where the look beneath is one colour along each row.
  std::optional<GlyphTiles::Ground> ground_;
  PlainLineText text_;
  bool renderingBackground_ = false;
  bool renderPending_ = false;
};

}  // namespace orvexa::widgets
