#pragma once

class QWidget;

namespace orvexa::app {

// When the process is asked to end (SIGTERM, or SIGINT from a terminal),
// closes `window` as a click on its close button would, so its shutdown runs
// (the chip supply off, the link closed), and then ends the message loop.
// The signal only wakes the loop; the closing happens in it. Does nothing on
// systems without these signals.
void CloseOnTerminationSignal(QWidget& window);

}  // namespace orvexa::app
