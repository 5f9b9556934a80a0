#include "chart/ChartTraces.h"

#include <algorithm>
#include <limits>

#include "chart/PositionWrap.h"

namespace orvexa::chart {

namespace {

// Points far outside the view are drawn as if from its neighbourhood: the
// line into view keeps its slope to well under a pixel, and the painter is
// never handed coordinates it cannot take.
constexpr double kFarestPixel = 1e6;

// Whether the position went past 360/0 from one sample to the next: a
// cheap look before the crossing is worked out, as this runs for every
// sample shown.
bool PassesWrap(const ChartSample& from, const ChartSample& to) {
  return to.direction > 0 ? to.degrees < from.degrees : to.degrees > from.degrees;
}

double Pixel(double scale, double offset, double seconds) {
  return std::clamp(scale * seconds + offset, -kFarestPixel, kFarestPixel);
}

}  // namespace

void ChartTraces::Build(std::span<const ChartSample> samples, double timeScale, double timeOffset) {
  for (TraceOutline* trace : {&position, &speed, &agc}) {
    trace->Clear();
  }
  lowestSpeed = std::numeric_limits<double>::infinity();
  highestSpeed = -lowestSpeed;
  const ChartSample* previous = nullptr;
  for (const ChartSample* sample = samples.data(); sample != samples.data() + samples.size();
       ++sample) {
    if (!sample->valid || sample->afterGap) {
      for (TraceOutline* trace : {&position, &speed, &agc}) {
        trace->Break();
      }
    } else if (previous != nullptr && PassesWrap(*previous, *sample)) {
      if (const auto crossing =
              CrossingOfWrap(previous->seconds, previous->degrees, sample->seconds, sample->degrees,
                             sample->direction)) {
        const double x = Pixel(timeScale, timeOffset, crossing->seconds);
        position.Add({x, crossing->leftAt});
        position.Break();
        position.Add({x, crossing->enteredAt});
      }
    }
    if (!sample->valid) {
      previous = nullptr;
      continue;
    }
    const double x = Pixel(timeScale, timeOffset, sample->seconds);
    position.Add({x, sample->degrees});
    speed.Add({x, sample->speedHz});
    agc.Add({x, sample->agcPercent});
    lowestSpeed = std::min(lowestSpeed, static_cast<double>(sample->speedHz));
    highestSpeed = std::max(highestSpeed, static_cast<double>(sample->speedHz));
    previous = &*sample;
  }
  for (TraceOutline* trace : {&position, &speed, &agc}) {
    trace->Break();
  }
}

}  // namespace orvexa::chart
