#include "ChartPlot.h"

#include <algorithm>
#include <cmath>

#include "MagnetBandPlot.h"
#include "TracePlot.h"

namespace orvexa::chart {

namespace {

// The speed axis shows at least this much either side of zero, so the
// noise of a magnet at rest does not fill the plot.
constexpr double kLeastSpeedRangeHz = 1.0;
constexpr double kSpeedHeadroom = 1.1;
constexpr int kBandHeight = 46;
// Spans this long or longer label the time axis without seconds.
constexpr double kMinutesLabelsFromSeconds = 600.0;

QSharedPointer<QCPAxisTickerFixed> FixedTicks(double step) {
  auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
  ticker->setTickStep(step);
  ticker->setScaleStrategy(QCPAxisTickerFixed::ssNone);
  return ticker;
}

}  // namespace

ChartPlot::ChartPlot(const ChartHistory& history, QWidget* parent)
    : QCustomPlot(parent), history_(history) {
  setNotAntialiasedElements(QCP::aeAll);
  setPlottingHint(QCP::phFastPolylines, true);
  plotLayout()->clear();
  plotLayout()->setRowSpacing(0);
  timeTicker_ = QSharedPointer<QCPAxisTickerDateTime>::create();
  timeTicker_->setTickCount(6);

  QCPAxisRect* positionRect = AddRect(QStringLiteral("Position [°]"));
  positionRect->axis(QCPAxis::atLeft)->setRange(0, 360);
  positionRect->axis(QCPAxis::atLeft)->setTicker(FixedTicks(90));
  QCPAxisRect* speedRect = AddRect(QStringLiteral("Speed [Hz]"));
  speedRect->axis(QCPAxis::atLeft)->setRange(-kLeastSpeedRangeHz, kLeastSpeedRangeHz);
  QCPAxisRect* agcRect = AddRect(QStringLiteral("AGC [%]"));
  agcRect->axis(QCPAxis::atLeft)->setRange(0, 100);
  agcRect->axis(QCPAxis::atLeft)->setTicker(FixedTicks(50));
  QCPAxisRect* bandRect = AddRect(QStringLiteral("Magnet"));
  QCPAxis* bandValues = bandRect->axis(QCPAxis::atLeft);
  bandValues->setRange(0, 1);
  bandValues->setTicks(false);
  bandValues->setTickLabels(false);
  bandValues->grid()->setVisible(false);
  // The band is a strip of fixed height; only it labels the time axis.
  bandRect->setMinimumSize(0, kBandHeight);
  bandRect->setMaximumSize(QWIDGETSIZE_MAX, kBandHeight);
  bandRect->setAutoMargins(QCP::msLeft | QCP::msRight | QCP::msBottom);
  bandRect->axis(QCPAxis::atBottom)->setTickLabels(true);

  position_ = AddTrace(
      positionRect, [](const ChartSample& s) { return s.degrees; }, true, QColor(0, 0, 255));
  speed_ = AddTrace(
      speedRect, [](const ChartSample& s) { return s.speedHz; }, false, QColor(0, 130, 0));
  agc_ = AddTrace(
      agcRect, [](const ChartSample& s) { return s.agcPercent; }, false, QColor(150, 0, 150));
  band_ = new MagnetBandPlot(history, bandRect->axis(QCPAxis::atBottom), bandValues);

  addLayer(QStringLiteral("cursor"), layer(QStringLiteral("main")), QCustomPlot::limAbove);
  layer(QStringLiteral("cursor"))->setMode(QCPLayer::lmBuffered);
}

QCPAxisRect* ChartPlot::AddRect(const QString& label) {
  auto* rect = new QCPAxisRect(this, false);
  rect->addAxes(QCPAxis::atBottom | QCPAxis::atLeft);
  plotLayout()->addElement(static_cast<int>(rects_.size()), 0, rect);
  if (rects_.empty()) {
    auto* margins = new QCPMarginGroup(this);
    rect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
  } else {
    rect->setMarginGroup(QCP::msLeft | QCP::msRight, rects_.front()->marginGroup(QCP::msLeft));
  }
  rect->setAutoMargins(QCP::msLeft | QCP::msRight);
  rect->setMargins(QMargins(0, 6, 0, 6));
  rect->setRangeDrag(Qt::Horizontal);
  rect->setRangeZoom(Qt::Horizontal);
  QCPAxis* time = rect->axis(QCPAxis::atBottom);
  rect->setRangeDragAxes(QList<QCPAxis*>{time}, QList<QCPAxis*>{});
  rect->setRangeZoomAxes(QList<QCPAxis*>{time}, QList<QCPAxis*>{});
  time->setTicker(timeTicker_);
  time->setTickLabels(false);
  rect->axis(QCPAxis::atLeft)->setLabel(label);
  // Every plot shows the time span any of them is dragged or zoomed to.
  connect(time, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
          [this](const QCPRange& range) {
            if (!syncingTime_) {
              ShowTimeRange(range);
            }
          });
  rects_.push_back(rect);
  return rect;
}

TracePlot* ChartPlot::AddTrace(QCPAxisRect* rect, double (*value)(const ChartSample&), bool wraps,
                               const QColor& colour) {
  auto* trace = new TracePlot(history_, value, wraps, rect->axis(QCPAxis::atBottom),
                              rect->axis(QCPAxis::atLeft));
  trace->setPen(QPen(colour, 1));
  return trace;
}

QCPAxis* ChartPlot::TimeAxis() const {
  return rects_.back()->axis(QCPAxis::atBottom);
}

QCPRange ChartPlot::TimeRange() const {
  return TimeAxis()->range();
}

void ChartPlot::ShowTimeRange(const QCPRange& range) {
  syncingTime_ = true;
  for (QCPAxisRect* rect : rects_) {
    rect->axis(QCPAxis::atBottom)->setRange(range);
  }
  syncingTime_ = false;
}

void ChartPlot::UseTimeLabelsFor(double spanSeconds) {
  timeTicker_->setDateTimeFormat(spanSeconds < kMinutesLabelsFromSeconds
                                     ? QStringLiteral("hh:mm:ss")
                                     : QStringLiteral("hh:mm"));
}

void ChartPlot::SetBrowsable(bool browsable) {
  setInteractions(browsable ? QCP::Interactions(QCP::iRangeDrag | QCP::iRangeZoom)
                            : QCP::Interactions());
}

void ChartPlot::Redraw() {
  FitSpeedAxis();
  replot(QCustomPlot::rpQueuedReplot);
}

void ChartPlot::FitSpeedAxis() {
  bool found = false;
  const QCPRange shown = speed_->getValueRange(found, QCP::sdBoth, TimeRange());
  const double largest = found ? std::max(std::abs(shown.lower), std::abs(shown.upper)) : 0.0;
  const double half = std::max(largest * kSpeedHeadroom, kLeastSpeedRangeHz);
  speed_->valueAxis()->setRange(-half, half);
}

void ChartPlot::mouseMoveEvent(QMouseEvent* event) {
  QCustomPlot::mouseMoveEvent(event);
  const QPointF place = event->position();
  for (QCPAxisRect* rect : rects_) {
    if (rect->rect().contains(place.toPoint())) {
      emit cursorMoved(TimeAxis()->pixelToCoord(place.x()));
      return;
    }
  }
  emit cursorLeft();
}

void ChartPlot::leaveEvent(QEvent* event) {
  QCustomPlot::leaveEvent(event);
  emit cursorLeft();
}

}  // namespace orvexa::chart
