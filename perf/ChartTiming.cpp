/*
 * Measures how long the chart window takes to accept a readout and repaint when it already holds
 * an hour of data. FillChartWithAnHour loads the synthetic history, ShowSpan selects the time
 * span, and TimeChartReadouts adds further readouts one by one and times each. The tick passes
 * from the fill to the timing so that the readouts keep their 50 ms spacing.
 */
#include "ChartTiming.h"

#include <QCoreApplication>
#include <QEvent>

#include <chrono>
#include <cmath>
#include <vector>

#include <QComboBox>
#include <QPushButton>

#include "chart/ChartPlot.h"
#include "chart/ChartWindow.h"
#include "chip/RegisterMap.h"

namespace orvexa::perf {

namespace {

constexpr std::uint32_t kReadoutMs = 50;
// 72,000 readouts of 50 ms make 3,600 s.
constexpr int kReadoutsAnHour = 72'000;
// A failed readout every so many, and a minute out of range every so many.
constexpr int kFailureEvery = 997;
// In readouts: 6,000 are five minutes and 1,200 are one minute.
constexpr int kOutOfRangeEvery = 6'000;
constexpr int kOutOfRangeFor = 1'200;
// Enough turns of the event loop for a redraw to be painted.
constexpr int kEventRounds = 5;

// The record depends on nothing but index and tick, so runs get the same data. The first failed
// readout is index 996, the next 1993.
chip::ReadoutRecord SyntheticReadout(int index, std::uint32_t tick) {
  if (index % kFailureEvery == kFailureEvery - 1) {
    return chip::FailedReadout(tick);
  }
  const double seconds = index * (kReadoutMs / 1000.0);
  const double turns = 0.25 * seconds + 0.002 * std::sin(index * 1.7);
  const long steps = static_cast<long>(std::floor(turns * chip::kPositionSteps));
  // Drops whole turns and keeps the count from 0 to kPositionSteps - 1, even for negative steps.
  // Index 100 is 5 s or about 1.25 turns, so it gives about a quarter of kPositionSteps.
  const auto counts = static_cast<std::uint16_t>(
      (steps % chip::kPositionSteps + chip::kPositionSteps) % chip::kPositionSteps);
  chip::ReadoutRecord record;
  record.timeMs = tick;
  record.valid = true;
  record.rawPosition = counts;
  record.absoluteCounts = counts;
  record.relativeCounts = counts;
  record.resolution = chip::kPositionSteps;
  // Indexes 0 to 1,199 are out of range, 1,200 to 5,999 in range, and 6,000 starts the next such
  // minute.
  const bool outOfRange = index % kOutOfRangeEvery < kOutOfRangeFor;
  record.magnet = chip::MagnetStatusOf(outOfRange ? chip::kMagnetTooFarBit : 0);
  record.speedHz = 0.25 + 0.05 * std::sin(seconds / 30.0);
  record.agcPercent = 50.0 + 20.0 * std::sin(seconds / 300.0);
  return record;
}

// Counts the paints of a widget.
class PaintCounter final : public QObject {
 public:
  explicit PaintCounter(QWidget& widget) : widget_(widget) { widget_.installEventFilter(this); }
  ~PaintCounter() override { widget_.removeEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &widget_ && event->type() == QEvent::Paint) {
      ++paints;
    }
    // Returning false lets the widget still receive the event, so the paint really happens.
    return false;
  }

 private:
  QWidget& widget_;
};

}  // namespace

std::uint32_t FillChartWithAnHour(chart::ChartWindow& window, std::uint32_t tick) {
  // Paused, the plots are not redrawn for each of them.
  window.BtnPause->setChecked(true);
  for (int i = 0; i < kReadoutsAnHour; ++i) {
    window.AddReadout(SyntheticReadout(i, tick));
    tick += kReadoutMs;
  }
  window.BtnPause->setChecked(false);
  QCoreApplication::processEvents();
  return tick;
}

void ShowSpan(chart::ChartWindow& window, int seconds) {
  // seconds must be a value the box offers: findData gives -1 for others, which would clear the
  // selection.
  const int index = window.CbSpan->findData(seconds);
  window.CbSpan->setCurrentIndex(index);
  QCoreApplication::processEvents();
}

ChartTiming TimeChartReadouts(chart::ChartWindow& window, std::uint32_t& tick, int samples) {
  using Clock = std::chrono::steady_clock;
  QCoreApplication::processEvents();  // nothing left over from before
  PaintCounter counter(*window.Plot);
  std::vector<double> repainted;
  double allMs = 0.0;
  for (int i = 0; i < samples; ++i) {
    const int paintsBefore = counter.paints;
    const Clock::time_point start = Clock::now();
    // Indexes go on from 72,000, where the filled hour ended.
    window.AddReadout(SyntheticReadout(kReadoutsAnHour + i, tick));
    // The plot redraws from the event loop, if at all: until that paint is
    // done and flushed.
    for (int round = 0; round < kEventRounds && counter.paints == paintsBefore; ++round) {
      QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    allMs += ms;
    // A readout without a paint counts in the mean but not in the repaint summary.
    if (counter.paints != paintsBefore) {
      repainted.push_back(ms);
    }
    tick += kReadoutMs;
  }
  ChartTiming timing;
  timing.readouts = samples;
  timing.meanMsPerReadout = samples > 0 ? allMs / samples : 0.0;
  timing.withRepaint = Summarise(std::move(repainted));
  return timing;
}

}  // namespace orvexa::perf
