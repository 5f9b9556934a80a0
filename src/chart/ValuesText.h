#pragma once

#include <QString>

#include "ChartSample.h"

namespace orvexa::chart {

// One sample as the chart's value line shows it: local time with
// milliseconds, position, signed speed, AGC and magnet status, or the
// failed readout's status.
QString ValuesText(const ChartSample& sample);

}  // namespace orvexa::chart
