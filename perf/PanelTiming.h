#pragma once

#include "DurationStats.h"

namespace orvexa::panel {
class TForm2;
}

namespace orvexa::perf {

// How long a change of the shown panel takes, from the call to the end of the
// repaint it causes, and how much of the dial view those repaints covered.
struct PaintTiming {
  DurationStats duration;
  int paints = 0;
  // Painted pixels per change as a share of the view's area.
  double paintedShare = 0.0;
};

// UpdateDial with the needle stepping round the dial, each followed by the
// repaint it schedules. The panel must be shown.
PaintTiming TimeDialUpdates(panel::TForm2& panel, int samples);
// A whole scale drawn afresh from its picture file, with its repaint.
PaintTiming TimePositionScaleRedraws(panel::TForm2& panel, int samples);
PaintTiming TimeTachoScaleRedraws(panel::TForm2& panel, int samples);

}  // namespace orvexa::perf
