#pragma once

#include <cstdint>

#include "DurationStats.h"

namespace orvexa::chart {
class ChartWindow;
}

namespace orvexa::perf {

// Feeds the Chart window an hour of readouts, 72,000 of them 50 ms apart
// from `tick` on: a magnet turning a quarter turn a second with some noise,
// its AGC wandering, out of range for a while every few minutes and a failed
// readout now and then. Returns the tick after the last.
std::uint32_t FillChartWithAnHour(chart::ChartWindow& window, std::uint32_t tick);

// Chooses the span of this many seconds.
void ShowSpan(chart::ChartWindow& window, int seconds);

// What readouts cost the shown Chart window.
struct ChartTiming {
  int readouts = 0;
  // Readouts that redrew the plots (the others moved them by less than a
  // pixel), each from the call to the end of its repaint.
  DurationStats withRepaint;
  double meanMsPerReadout = 0.0;  // all of them
};

// The shown Chart window given `samples` further readouts from `tick` on;
// `tick` ends after the last.
ChartTiming TimeChartReadouts(chart::ChartWindow& window, std::uint32_t& tick, int samples);

}  // namespace orvexa::perf
