#pragma once

class QGroupBox;

namespace orvexa::widgets {

// Places the controls of a small group box of a fixed layout inside its
// frame: each is centred between the frame's top and bottom lines and made
// no taller than the room between them, so that none overhangs the frame
// whatever room the style gives the caption. Their left edges and widths
// stay.
void FitIntoFrame(QGroupBox& group);

}  // namespace orvexa::widgets
