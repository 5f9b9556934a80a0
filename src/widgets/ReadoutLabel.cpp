#include "widgets/ReadoutLabel.h"

#include "widgets/StaleLook.h"

namespace orvexa::widgets {

ReadoutLabel::ReadoutLabel(const QString& text, QWidget* parent) : OpaqueLabel(text, parent) {
  ApplyColour();
}

void ReadoutLabel::SetFlagged(bool flagged) {
  flagged_ = flagged;
  ApplyColour();
}

void ReadoutLabel::SetStale(bool stale) {
  stale_ = stale;
  ApplyColour();
}

void ReadoutLabel::ApplyColour() {
  QColor colour = flagged_ ? QColor(255, 0, 0) : QColor(0, 0, 255);
  if (stale_) {
    colour = StaleTextColour();
  }
  // The readout sets the colour every 50 ms and mostly it stays; a new
  // palette would be copied, resolved and make the label render its
  // background again.
  if (palette().color(QPalette::WindowText) == colour) {
    return;
  }
  QPalette changed = palette();
  changed.setColor(QPalette::WindowText, colour);
  setPalette(changed);
}

}  // namespace orvexa::widgets
