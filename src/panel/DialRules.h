#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <vector>

namespace orvexa::panel {

// The analogue panel's rules as plain functions: where the scale labels go
// and what they read, the needles' angles, and the zero spot.

// Scale labels are written at this size into the dial picture.
inline constexpr int kScaleLabelPointSize = 14;

struct ScaleLabel {
  QPoint corner;  // top-left corner of the text, in picture pixels
  QString text;
};

// The top-left corner of the label for the direction `clockDegrees`
// (clockwise from 12 o'clock) on a picture of `picture` pixels: 20 pixels
// left of and 14 above the point at three quarters of the half-width and
// half-height from the centre; coordinates rounded to nearest, halves to even.
QPoint ScaleLabelCorner(double clockDegrees, QSize picture);

// "  0°", "  45°", "  90°", "135°" ... "315°" for index 0 to 7.
QString PositionLabelText(int index);
// round(index / 8 * fullScale) followed by " Hz", for index 0 to 8.
QString TachoLabelText(int index, double fullScale);

// Eight labels every 45 degrees from 12 o'clock.
std::vector<ScaleLabel> PositionScaleLabels(QSize picture);
// Nine labels every 30 degrees from 8 o'clock through 12 to 4 o'clock.
std::vector<ScaleLabel> TachoScaleLabels(QSize picture, double fullScale);

// Needle angles in degrees, counter-clockwise, with 0 pointing right: one
// clockwise turn from 12 o'clock over the position's full scale, and a 240
// degree clockwise sweep from 8 o'clock over the tacho's.
float PositionNeedleAngle(double positionFraction);
float TachoNeedleAngle(double tachoFraction);

// Whether (x, y) in a view of `viewWidth` x `viewHeight` pixels lies on the
// zero button of the dial, which fills the largest square centred in the
// view; the button's bounds themselves are outside.
bool IsOnZeroSpot(int viewWidth, int viewHeight, int x, int y);

}  // namespace orvexa::panel
