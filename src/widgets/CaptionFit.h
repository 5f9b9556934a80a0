#pragma once

class QAbstractButton;
class QWidget;

namespace orvexa::widgets {

// How much of a button's width its caption may use: the contents area of a
// check box or radio button beside its indicator, the face of a push button
// inside its frame and beside its icon.
int CaptionRoom(const QAbstractButton& button);

// Where the face standing in for a design's font runs a little wider than the
// original, the captions of the buttons below `root` are set a few percent
// tighter, never smaller, until they fit their fixed places; captions that
// fit are left as they are.
void FitCaptionsToWidth(QWidget* root);

}  // namespace orvexa::widgets
