#pragma once

#include <vector>

namespace orvexa::perf {

// A summary of repeated timings, in milliseconds. The median is the figure
// to quote: one run disturbed by the rest of the system does not move it.
struct DurationStats {
  int samples = 0;
  double medianMs = 0.0;
  double p90Ms = 0.0;
  double p95Ms = 0.0;
  double p99Ms = 0.0;
  double maxMs = 0.0;
};

DurationStats Summarise(std::vector<double> millisecondTimings);

}  // namespace orvexa::perf
