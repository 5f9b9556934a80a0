#include "chart/ChartPlot.h"

#include <algorithm>
#include <cmath>

#include "chart/MagnetBandPlot.h"
#include "chart/TracePlot.h"

namespace orvexa::chart {

namespace {

// The speed axis shows at least this much either side of zero, so the
// noise of a magnet at rest does not fill the plot.
constexpr double kLeastSpeedRangeHz = 1.0;
constexpr double kSpeedHeadroom = 1.1;
constexpr double kSpeedAxisShrinksBelow = 0.7;
constexpr int kBandHeight = 46;
// Spans this long or longer label the time axis without seconds.
constexpr double kMinutesLabelsFromSeconds = 600.0;

QSharedPointer<QCPAxisTickerFixed> FixedTicks(double step) {
  auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
  ticker->setTickStep(step);
  ticker->setScaleStrategy(QCPAxisTickerFixed::ssNone);
  return ticker;
}

// The largest speed in size in the traces, 0 when they have none.
double LargestSpeed(const ChartTraces& traces) {
  if (traces.lowestSpeed > traces.highestSpeed) {
    return 0.0;
  }
  return std::max(std::abs(traces.lowestSpeed), std::abs(traces.highestSpeed));
}

}  // namespace

ChartPlot::ChartPlot(const ChartHistory& history, QWidget* parent)
    : QCustomPlot(parent), history_(history) {
  setMouseTracking(true);  // the cursor follows the mouse, no button pressed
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

  position_ = AddTrace(positionRect, &ChartTraces::position, QColor(0, 0, 255));
  speed_ = AddTrace(speedRect, &ChartTraces::speed, QColor(0, 130, 0));
  agc_ = AddTrace(agcRect, &ChartTraces::agc, QColor(150, 0, 150));
  connect(this, &QCustomPlot::beforeReplot, this, [this] { tracesStale_ = true; });
  band_ = new MagnetBandPlot(history, bandRect->axis(QCPAxis::atBottom), bandValues);

  // One paint buffer for everything: the program uses no selection, which
  // the overlay layer's buffer of its own is for, and each further buffer
  // is cleared and laid over the others at every redraw.
  layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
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

TracePlot* ChartPlot::AddTrace(QCPAxisRect* rect, TraceOutline ChartTraces::*outline,
                               const QColor& colour) {
  auto* trace =
      new TracePlot([this, outline]() -> const TraceOutline& { return Traces().*outline; },
                    rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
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
  // The speeds of the last redraw and the newest readout's: reading every
  // speed shown again here would be a second pass over up to an hour of
  // readouts. Traces() mends what this misses.
  double largest = LargestSpeed(traces_);
  const auto& samples = history_.Samples();
  if (!samples.empty() && samples.back().valid) {
    largest = std::max(largest, std::abs(static_cast<double>(samples.back().speedHz)));
  }
  FitSpeedAxis(largest);
  ShowMarks();
  replot(QCustomPlot::rpQueuedReplot);
}

void ChartPlot::ShowMarks() {
  const auto& marks = history_.Marks();
  const std::pair<std::size_t, double> wanted{marks.size(),
                                              marks.empty() ? 0.0 : marks.back().seconds};
  if (wanted == shownMarks_) {
    return;
  }
  shownMarks_ = wanted;
  for (QCPAbstractItem* item : markItems_) {
    removeItem(item);
  }
  markItems_.clear();
  markLabels_.clear();
  const QPen pen(QColor(90, 90, 90), 1, Qt::DashLine);
  for (const ChartMark& mark : marks) {
    for (QCPAxisRect* rect : rects_) {
      auto* line = new QCPItemStraightLine(this);
      line->setClipAxisRect(rect);
      line->setPen(pen);
      for (QCPItemPosition* end : {line->point1, line->point2}) {
        end->setAxes(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
      }
      line->point1->setCoords(mark.seconds, 0);
      line->point2->setCoords(mark.seconds, 1);
      markItems_.push_back(line);
    }
    QCPAxisRect* top = rects_.front();
    auto* label = new QCPItemText(this);
    label->setClipAxisRect(top);
    label->position->setAxes(top->axis(QCPAxis::atBottom), top->axis(QCPAxis::atLeft));
    label->position->setAxisRect(top);
    label->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
    label->position->setCoords(mark.seconds, 0);
    label->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setPadding(QMargins(3, 1, 3, 1));
    label->setBrush(QBrush(QColor(255, 255, 255, 220)));
    label->setColor(pen.color());
    label->setText(QString::fromStdString(mark.label));
    markItems_.push_back(label);
    markLabels_.push_back(label);
  }
}

QStringList ChartPlot::MarkLabels() const {
  QStringList labels;
  for (const QCPItemText* label : markLabels_) {
    labels.push_back(label->text());
  }
  return labels;
}

const ChartTraces& ChartPlot::Traces() {
  if (!tracesStale_) {
    return traces_;
  }
  // Every plot has the same time axis in the same place.
  QCPAxis* time = TimeAxis();
  const QCPRange times = time->range();
  const double scale =
      (time->coordToPixel(times.upper) - time->coordToPixel(times.lower)) / times.size();
  const double offset = time->coordToPixel(times.lower) - scale * times.lower;
  const auto [begin, end] = SamplesAround(history_, times);
  traces_.Build(history_.Samples().subspan(begin, end - begin), scale, offset);
  tracesStale_ = false;
  // The speed axis was fitted before these speeds were known; when they ask
  // for another, one more redraw follows.
  const double largest = LargestSpeed(traces_);
  QMetaObject::invokeMethod(
      this,
      [this, largest] {
        if (FitSpeedAxis(largest)) {
          replot(QCustomPlot::rpQueuedReplot);
        }
      },
      Qt::QueuedConnection);
  return traces_;
}

bool ChartPlot::FitSpeedAxis(double largest) {
  QCPAxis* axis = speed_->valueAxis();
  const double wanted = std::max(largest * kSpeedHeadroom, kLeastSpeedRangeHz);
  const double current = axis->range().upper;
  if (wanted <= current && wanted >= current * kSpeedAxisShrinksBelow) {
    return false;
  }
  axis->setRange(-wanted, wanted);
  return true;
}

void ChartPlot::mouseMoveEvent(QMouseEvent* event) {
  QCustomPlot::mouseMoveEvent(event);
  // Anywhere from the top plot to the band, the gaps between them included.
  const QPointF place = event->position();
  const QRect plots = rects_.front()->rect().united(rects_.back()->rect());
  if (plots.contains(place.toPoint())) {
    emit cursorMoved(TimeAxis()->pixelToCoord(place.x()));
  } else {
    emit cursorLeft();
  }
}

void ChartPlot::leaveEvent(QEvent* event) {
  QCustomPlot::leaveEvent(event);
  emit cursorLeft();
}

}  // namespace orvexa::chart
