#include "TracePlot.h"

#include <algorithm>
#include <cmath>

namespace orvexa::chart {

namespace {

bool Before(const ChartSample& sample, double seconds) {
  return sample.seconds < seconds;
}

}  // namespace

std::pair<std::size_t, std::size_t> SamplesAround(const ChartHistory& history,
                                                  const QCPRange& range) {
  const auto& samples = history.Samples();
  const auto first = std::lower_bound(samples.begin(), samples.end(), range.lower, Before);
  const auto last = std::upper_bound(
      first, samples.end(), range.upper,
      [](double seconds, const ChartSample& sample) { return seconds < sample.seconds; });
  auto begin = static_cast<std::size_t>(first - samples.begin());
  auto end = static_cast<std::size_t>(last - samples.begin());
  // The lines run on to the edges of the plot.
  begin = begin > 0 ? begin - 1 : 0;
  end = std::min(end + 1, samples.size());
  return {begin, end};
}

TracePlot::TracePlot(const ChartHistory& history, TraceOutline::Value value, bool wraps,
                     QCPAxis* timeAxis, QCPAxis* valueAxis)
    : QCPAbstractPlottable(timeAxis, valueAxis), history_(history), value_(value), wraps_(wraps) {
  setSelectable(QCP::stNone);
}

double TracePlot::selectTest(const QPointF&, bool, QVariant*) const {
  return -1;  // never selected
}

QCPRange TracePlot::getKeyRange(bool& foundRange, QCP::SignDomain) const {
  const auto& samples = history_.Samples();
  foundRange = !samples.empty();
  return foundRange ? QCPRange(samples.front().seconds, samples.back().seconds) : QCPRange();
}

QCPRange TracePlot::getValueRange(bool& foundRange, QCP::SignDomain,
                                  const QCPRange& inKeyRange) const {
  const auto& samples = history_.Samples();
  const auto [begin, end] = inKeyRange == QCPRange()
                                ? std::pair<std::size_t, std::size_t>{0, samples.size()}
                                : SamplesAround(history_, inKeyRange);
  QCPRange range;
  foundRange = false;
  for (std::size_t i = begin; i < end; ++i) {
    if (!samples[i].valid) {
      continue;
    }
    const double value = value_(samples[i]);
    if (!foundRange) {
      range = QCPRange(value, value);
      foundRange = true;
    } else {
      range.expand(value);
    }
  }
  return range;
}

void TracePlot::draw(QCPPainter* painter) {
  QCPAxis* time = keyAxis();
  QCPAxis* value = valueAxis();
  if (time == nullptr || value == nullptr) {
    return;
  }
  // Both axes are linear: two points give the whole mapping.
  const QCPRange times = time->range();
  const QCPRange values = value->range();
  PixelMap map;
  map.timeScale =
      (time->coordToPixel(times.upper) - time->coordToPixel(times.lower)) / times.size();
  map.timeOffset = time->coordToPixel(times.lower) - map.timeScale * times.lower;
  map.valueScale =
      (value->coordToPixel(values.upper) - value->coordToPixel(values.lower)) / values.size();
  map.valueOffset = value->coordToPixel(values.lower) - map.valueScale * values.lower;

  const auto [begin, end] = SamplesAround(history_, times);
  outline_.Build(history_.Samples(), begin, end, value_, wraps_, map);

  applyDefaultAntialiasingHint(painter);
  QPen line = pen();
  if (line.widthF() == 1.0 && !painter->modes().testFlag(QCPPainter::pmVectorized)) {
    line.setWidth(0);  // the same pixels on the screen, drawn much faster by Qt 6
  }
  painter->setPen(line);
  painter->setBrush(Qt::NoBrush);
  const auto& points = outline_.Points();
  std::size_t start = 0;
  for (const std::size_t pieceEnd : outline_.PieceEnds()) {
    piece_.clear();
    for (std::size_t i = start; i < pieceEnd; ++i) {
      piece_.append(QPointF(points[i].x, points[i].y));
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
