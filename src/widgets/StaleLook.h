#pragma once

#include <QColor>
#include <QImage>

class QLabel;
class QWidget;

// How a view draws a value that is no longer current: greyed, so that it is
// never taken for a live one.
namespace orvexa::widgets {

// The text colour of a value that is no longer current.
QColor StaleTextColour();

// `image` in shades of grey, lightened towards white.
QImage Greyed(const QImage& image);

// The hidden mark " Readout not current " (object name "LblStale") that a
// window shows while what it shows is no longer current: white on grey.
QLabel* NewStaleMark(QWidget* parent);

}  // namespace orvexa::widgets
