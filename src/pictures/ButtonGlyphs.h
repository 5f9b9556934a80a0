#pragma once

#include <QImage>

namespace orvexa::pictures {

// Glyph strips of the main window's picture buttons, one state image beside
// the next, on a transparent ground.

// The show/hide toggle, 4 images of 24 x 24: up (settings folded away: the
// click unfolds them), disabled, down (being pressed), held (settings shown).
QImage DrawHideToggleGlyph();

// PROG and READ, 2 images of 20 x 20: normal, disabled.
QImage DrawProgGlyph();
QImage DrawReadGlyph();

// SAVE and LOAD, 1 image of 20 x 20.
QImage DrawSaveGlyph();
QImage DrawLoadGlyph();

}  // namespace orvexa::pictures
