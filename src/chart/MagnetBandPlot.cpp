/*
 * Reduces the history's runs to one status per pixel column of the visible span, then paints
 * neighbouring columns of equal status as a single rectangle. The runs are read through a
 * reference at each draw, so the history must outlive the plot. The range queries report the full
 * time span of the runs and a fixed 0 to 1 in height, the same heights the rectangles are drawn
 * between.
 */
#include "chart/MagnetBandPlot.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvexa::chart {

namespace {

// A pixel coordinate held within [low, high] before it becomes an integer,
// however far outside the view a time lies.
int PixelWithin(double pixel, int low, int high) {
  return static_cast<int>(std::clamp(pixel, static_cast<double>(low), static_cast<double>(high)));
}

}  // namespace

QColor BandColour(MagnetBand band) {
  switch (band) {
    case MagnetBand::InRange:
      return QColor(60, 170, 75);
    case MagnetBand::TooFar:
      return QColor(70, 120, 230);
    case MagnetBand::TooClose:
      return QColor(240, 150, 20);
    case MagnetBand::Error:
      return QColor(220, 30, 30);
    case MagnetBand::NoReading:
      break;
  }
  return QColor(Qt::transparent);
}

MagnetBandPlot::MagnetBandPlot(const ChartHistory& history, QCPAxis* timeAxis, QCPAxis* valueAxis)
    : QCPAbstractPlottable(timeAxis, valueAxis), history_(history) {
  setSelectable(QCP::stNone);
}

double MagnetBandPlot::selectTest(const QPointF&, bool, QVariant*) const {
  return -1;  // never selected
}

QCPRange MagnetBandPlot::getKeyRange(bool& foundRange, QCP::SignDomain) const {
  // Needs the runs in time order: the first one's start and the last one's end stand for the whole
  // span.
  const auto& runs = history_.Runs();
  foundRange = !runs.empty();
  return foundRange ? QCPRange(runs.front().from, runs.back().to) : QCPRange();
}

QCPRange MagnetBandPlot::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
  foundRange = true;
  return QCPRange(0, 1);
}

void MagnetBandPlot::draw(QCPPainter* painter) {
  QCPAxis* time = keyAxis();
  QCPAxis* value = valueAxis();
  if (time == nullptr || value == nullptr) {
    return;
  }
  const int left = static_cast<int>(std::floor(time->coordToPixel(time->range().lower)));
  const int right = static_cast<int>(std::ceil(time->coordToPixel(time->range().upper)));
  if (right <= left) {
    return;
  }
  // The most severe status on each pixel column of the visible span.
  std::vector<MagnetBand> columns(static_cast<std::size_t>(right - left), MagnetBand::NoReading);
  const auto& runs = history_.Runs();
  // Finds the first run that ends at or after the left edge; the binary search needs the runs
  // sorted by their end.
  auto run = std::lower_bound(runs.begin(), runs.end(), time->range().lower,
                              [](const BandRun& r, double t) { return r.to < t; });
  for (; run != runs.end() && run->from <= time->range().upper; ++run) {
    // With left 0 and right 200, a run whose ends both lie at pixel 80 gives from 80 and to 81, so
    // even the shortest run gets a column. Holding from at right - 1 keeps from + 1 within the
    // columns.
    const int from = PixelWithin(std::floor(time->coordToPixel(run->from)), left, right - 1);
    const int to =
        std::max(from + 1, PixelWithin(std::ceil(time->coordToPixel(run->to)), left, right));
    for (int x = from; x < to; ++x) {
      MagnetBand& column = columns[static_cast<std::size_t>(x - left)];
      if (Severity(run->band) > Severity(column)) {
        column = run->band;
      }
    }
  }
  const double top = value->coordToPixel(1);
  const double bottom = value->coordToPixel(0);
  painter->setPen(Qt::NoPen);
  std::size_t start = 0;
  // Goes one step past the last column so that the last group is painted too: with two InRange
  // columns and one TooFar, x = 2 paints the first two and x = 3 the third.
  for (std::size_t x = 1; x <= columns.size(); ++x) {
    if (x < columns.size() && columns[x] == columns[start]) {
      continue;
    }
    if (columns[start] != MagnetBand::NoReading) {
      painter->setBrush(BandColour(columns[start]));
      painter->drawRect(QRectF(left + static_cast<double>(start), top,
                               static_cast<double>(x - start), bottom - top));
    }
    start = x;
  }
}

void MagnetBandPlot::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
  painter->setPen(Qt::NoPen);
  painter->setBrush(BandColour(MagnetBand::InRange));
  painter->drawRect(rect);
}

}  // namespace orvexa::chart
