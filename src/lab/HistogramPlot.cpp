#include "lab/HistogramPlot.h"

#include <algorithm>
#include <cmath>

namespace orvexa::lab {

namespace {

// Never fewer counts across than this, so a quiet chip's one or two bars
// stay bars.
constexpr double kLeastCountSpan = 10.0;

// Whole counts, labelled as the chip reads them: the bars past 4095 lie on
// beside those below it, and are labelled 0, 1, 2 ...
class WrappedCountTicker : public QCPAxisTickerFixed {
 protected:
  QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                       int precision) override {
    const double wrapped = std::fmod(std::fmod(tick, analysis::kCountsPerTurn) +
                                         analysis::kCountsPerTurn,
                                     analysis::kCountsPerTurn);
    return QCPAxisTickerFixed::getTickLabel(wrapped, locale, formatChar, precision);
  }
};

}  // namespace

HistogramPlot::HistogramPlot(QWidget* parent) : QCustomPlot(parent) {
  bars_ = new QCPBars(xAxis, yAxis);
  bars_->setWidth(0.9);
  bars_->setPen(Qt::NoPen);
  bars_->setBrush(QColor(31, 119, 180));
  xAxis->setLabel(QStringLiteral("Absolute position (counts)"));
  yAxis->setLabel(QStringLiteral("Readouts"));
  xAxis->setRange(0.0, kLeastCountSpan);
  yAxis->setRange(0.0, 1.0);
  QSharedPointer<QCPAxisTickerFixed> whole(new WrappedCountTicker);
  whole->setTickStep(1.0);
  whole->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
  xAxis->setTicker(whole);
  QSharedPointer<QCPAxisTickerFixed> readouts(new QCPAxisTickerFixed);
  readouts->setTickStep(1.0);
  readouts->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
  yAxis->setTicker(readouts);
}

void HistogramPlot::Show(const analysis::NoiseResult& result) {
  QVector<double> counts, readouts;
  int most = 1;
  // The bins run in order across the wrap: the ones after 4095 go on
  // upwards, so the bars lie side by side.
  int previous = -1;
  int lap = 0;
  for (const analysis::HistogramBin& bin : result.histogram) {
    if (bin.counts < previous) {
      lap += analysis::kCountsPerTurn;
    }
    previous = bin.counts;
    counts.push_back(bin.counts + lap);
    readouts.push_back(bin.readouts);
    most = std::max(most, bin.readouts);
  }
  bars_->setData(counts, readouts, true);
  if (!counts.isEmpty()) {
    const double middle = (counts.front() + counts.back()) / 2;
    const double half = std::max(counts.back() - counts.front() + 2, kLeastCountSpan) / 2;
    xAxis->setRange(middle - half, middle + half);
  }
  yAxis->setRange(0.0, most * 1.1);
  replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace orvexa::lab
