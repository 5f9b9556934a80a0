#pragma once

class QWidget;

namespace orvexa::widgets {

// Places a top-level window the first time it is shown: centred over
// `anchor` (the window it belongs to), made smaller if need be and moved so
// that its frame lies wholly on the screen that holds `anchor`, so its
// caption bar and close box are always in reach. Without an anchor it is
// centred on its own screen.
void PlaceOverAnchorOnScreen(QWidget& window, const QWidget* anchor);

}  // namespace orvexa::widgets
