#include "ChartCursor.h"

#include "ChartPlot.h"

namespace orvexa::chart {

ChartCursor::ChartCursor(ChartPlot& plot) : plot_(plot) {
  for (QCPAxisRect* rect : plot_.Rects()) {
    auto* line = new QCPItemStraightLine(&plot_);  // owned by the plot
    line->setLayer(plot_.CursorLayer());
    line->setClipAxisRect(rect);
    line->setPen(QPen(QColor(90, 90, 90), 1, Qt::DashLine));
    line->setSelectable(false);
    for (QCPItemPosition* point : {line->point1, line->point2}) {
      point->setAxes(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
      point->setAxisRect(rect);
    }
    line->setVisible(false);
    lines_.push_back(line);
  }
}

void ChartCursor::ShowAt(double seconds) {
  shown_ = true;
  seconds_ = seconds;
  for (QCPItemStraightLine* line : lines_) {
    const QCPRange values = line->point1->valueAxis()->range();
    line->point1->setCoords(seconds, values.lower);
    line->point2->setCoords(seconds, values.upper);
    line->setVisible(true);
  }
  Redraw();
}

void ChartCursor::Hide() {
  if (!shown_) {
    return;
  }
  shown_ = false;
  for (QCPItemStraightLine* line : lines_) {
    line->setVisible(false);
  }
  Redraw();
}

void ChartCursor::Redraw() {
  if (QCPLayer* layer = plot_.CursorLayer()) {
    layer->replot();
  }
}

}  // namespace orvexa::chart
