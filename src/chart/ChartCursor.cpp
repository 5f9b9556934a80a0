/*
 * Keeps one thin line widget per plot, with lines_[i] belonging to Rects()[i], and moves them all
 * to one time. Nothing here follows the plot, so after a change of its range or layout ShowAt has
 * to be called again.
 */
#include "chart/ChartCursor.h"

#include <QWidget>

#include <cmath>

#include "chart/ChartPlot.h"

namespace orvexa::chart {

ChartCursor::ChartCursor(ChartPlot& plot) : plot_(plot) {
  for (std::size_t i = 0; i < plot_.Rects().size(); ++i) {
    auto* line = new QWidget(&plot_);  // owned by the plot
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, QColor(90, 90, 90));
    line->setPalette(palette);
    // The mouse goes on to the plot beneath.
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->hide();
    lines_.push_back(line);
  }
}

void ChartCursor::ShowAt(double seconds) {
  shown_ = true;
  seconds_ = seconds;
  // One pixel serves every line, as the plots share their time range and side margins.
  const double pixel = plot_.TimeAxis()->coordToPixel(seconds);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const QRect rect = plot_.Rects()[i]->rect();
    const bool inside = pixel >= rect.left() && pixel <= rect.right();
    if (inside) {
      lines_[i]->setGeometry(static_cast<int>(std::lround(pixel)), rect.top(), 1, rect.height());
    }
    // Outside the plots the lines are hidden, yet Shown() stays true until Hide().
    lines_[i]->setVisible(inside);
  }
}

void ChartCursor::Hide() {
  shown_ = false;
  for (QWidget* line : lines_) {
    line->hide();
  }
}

}  // namespace orvexa::chart
