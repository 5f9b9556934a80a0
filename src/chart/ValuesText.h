#pragma once

#include <QString>

#include "chart/ChartSample.h"

namespace orvexa::chart {

// One sample as the chart's value line shows it: local time with
// milliseconds, position, signed speed, AGC and magnet status, or the
// failed readout's status.
QString ValuesText(const ChartSample& sample);

// A time at which there is no readout to show.
QString NoReadoutText(double seconds);

}  // namespace orvexa::chart
