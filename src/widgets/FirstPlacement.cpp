#include "widgets/FirstPlacement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace orvexa::widgets {

void PlaceOverAnchorOnScreen(QWidget& window, const QWidget* anchor) {
  const QScreen* screen = anchor != nullptr ? anchor->screen() : window.screen();
  QRect over;
  if (anchor != nullptr) {
    over = anchor->frameGeometry();
  } else if (screen != nullptr) {
    over = screen->availableGeometry();
  } else {
    return;
  }
  // With its native window made, the window knows the frame it will get.
  window.winId();
  QRect frame = window.frameGeometry();
  frame.moveCenter(over.center());
  if (screen != nullptr) {
    // Centred over a short window near the screen's edge, the window would
    // reach past it.
    const QRect available = screen->availableGeometry();
    const QSize border = frame.size() - window.size();
    const QSize fitting = frame.size().boundedTo(available.size());
    if (fitting != frame.size()) {
      window.resize(fitting - border);
      frame.setSize(fitting);
    }
    frame.moveLeft(
        std::clamp(frame.left(), available.left(), available.right() - frame.width() + 1));
    frame.moveTop(
        std::clamp(frame.top(), available.top(), available.bottom() - frame.height() + 1));
  }
  window.move(frame.topLeft());
}

}  // namespace orvexa::widgets
