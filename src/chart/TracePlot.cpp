/*
 * Paints a ready-made outline as lines on a chart, and finds the samples that a visible time range
 * needs. At each redraw draw() fetches the outline through the callback, maps the values to pixels
 * and paints piece by piece; x already is in pixels. The outline is held by reference, so it must
 * stay unchanged until draw() returns.
 */
#include "chart/TracePlot.h"

#include <algorithm>
#include <utility>

namespace orvexa::chart {

// Both searches are binary and need the samples in ascending order of time. With samples at 1, 2,
// 3, 4 and 5 s and a range of 2.5 to 3.5, they find indexes 2 and 3, widened to [1, 4): the
// samples at 2, 3 and 4 s.
std::pair<std::size_t, std::size_t> SamplesAround(const ChartHistory& history,
                                                  const QCPRange& range) {
  const std::span<const ChartSample> samples = history.Samples();
  const auto first = std::lower_bound(
      samples.begin(), samples.end(), range.lower,
      [](const ChartSample& sample, double seconds) { return sample.seconds < seconds; });
  const auto last = std::upper_bound(
      first, samples.end(), range.upper,
      [](double seconds, const ChartSample& sample) { return seconds < sample.seconds; });
  auto begin = static_cast<std::size_t>(first - samples.begin());
  auto end = static_cast<std::size_t>(last - samples.begin());
  // The lines run on to the edges of the plot.
  begin = begin > 0 ? begin - 1 : 0;
  // The limit holds the end inside the history; an empty one gives {0, 0}.
  end = std::min(end + 1, samples.size());
  return {begin, end};
}

TracePlot::TracePlot(std::function<const TraceOutline&()> outline, QCPAxis* timeAxis,
                     QCPAxis* valueAxis)
    : QCPAbstractPlottable(timeAxis, valueAxis), outline_(std::move(outline)) {
  setSelectable(QCP::stNone);
}

double TracePlot::selectTest(const QPointF&, bool, QVariant*) const {
  return -1;  // never selected
}

// The plot sets both ranges itself; the library's rescaling is not used.
QCPRange TracePlot::getKeyRange(bool& foundRange, QCP::SignDomain) const {
  // False tells the library that there is no range here to take into account.
  foundRange = false;
  return QCPRange();
}

QCPRange TracePlot::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
  foundRange = false;
  return QCPRange();
}

void TracePlot::draw(QCPPainter* painter) {
  QCPAxis* value = valueAxis();
  if (value == nullptr) {
    return;
  }
  // The value axis is linear: two points give the whole mapping.
  const QCPRange values = value->range();
  // An axis from 0 to 360 between pixels 400 and 40 gives a scale of -1 and an offset of 400, so
  // 90 lands on pixel 310.
  const double scale =
      (value->coordToPixel(values.upper) - value->coordToPixel(values.lower)) / values.size();
  const double offset = value->coordToPixel(values.lower) - scale * values.lower;

  applyDefaultAntialiasingHint(painter);
  QPen line = pen();
  // Width 0 is a cosmetic pen, one pixel wide whatever the scaling; vector output keeps the real
  // width.
  if (line.widthF() == 1.0 && !painter->modes().testFlag(QCPPainter::pmVectorized)) {
    line.setWidth(0);  // the same pixels on the screen, drawn much faster by Qt 6
  }
  painter->setPen(line);
  painter->setBrush(Qt::NoBrush);
  const TraceOutline& outline = outline_();
  const auto& points = outline.Points();
  std::size_t start = 0;
  for (const std::size_t pieceEnd : outline.PieceEnds()) {
    // A member, so that its memory is reused from piece to piece.
    piece_.clear();
    for (std::size_t i = start; i < pieceEnd; ++i) {
      piece_.append(QPointF(points[i].x, scale * points[i].y + offset));
    }
    if (piece_.size() == 1) {
      painter->drawPoint(piece_.front());  // a readout with none joined to it
    } else {
      painter->drawPolyline(piece_.constData(), static_cast<int>(piece_.size()));
    }
    start = pieceEnd;
  }
}

void TracePlot::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
  painter->setPen(pen());
  painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
}

}  // namespace orvexa::chart
