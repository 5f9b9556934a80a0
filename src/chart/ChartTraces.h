#pragma once

#include <cstddef>
#include <span>

#include "chart/ChartSample.h"
#include "chart/TraceOutline.h"

namespace orvexa::chart {

// The chart's three traces (position, signed speed, AGC) of `samples`, made
// in one pass over them, with x = timeScale * seconds +
// timeOffset in pixels. The position's line leaves at one edge where it
// passes 360/0 the way the magnet turned and comes back in at the other.
struct ChartTraces {
  TraceOutline position;
  TraceOutline speed;
  TraceOutline agc;
  // The speed's extremes over the samples; lowest > highest when there were
  // none.
  double lowestSpeed = 0.0;
  double highestSpeed = 0.0;

  void Build(std::span<const ChartSample> samples, double timeScale, double timeOffset);
};

}  // namespace orvexa::chart
