#include "analysis/NoiseMeasurement.h"

#include <algorithm>
#include <cmath>

namespace orvexa::analysis {

namespace {

// The variance that cutting a reading to whole counts adds: that of a
// uniform spread over one count.
constexpr double kCutVariance = 1.0 / 12.0;

// `counts` the short way round, -2048 to 2047.
int ShortWay(int counts) {
  const int half = kCountsPerTurn / 2;
  return ((counts + half) % kCountsPerTurn + kCountsPerTurn) % kCountsPerTurn - half;
}

int Wrapped(int counts) {
  return (counts % kCountsPerTurn + kCountsPerTurn) % kCountsPerTurn;
}

}  // namespace

NoiseMeasurement::NoiseMeasurement(int count) : count_(std::max(count, 1)) {}

bool NoiseMeasurement::Add(const TimedReadout& readout) {
  if (Complete()) {
    return false;
  }
  if (!tally_.Count(readout)) {
    return true;
  }
  if (!reference_) {
    reference_ = readout.AbsoluteCounts();
    firstSeconds_ = readout.seconds;
  }
  lastSeconds_ = readout.seconds;
  ++byOffset_[ShortWay(readout.AbsoluteCounts() - *reference_)];
  return true;
}

NoiseResult NoiseMeasurement::Result() const {
  NoiseResult result;
  result.failed = tally_.failed;
  result.magnet = tally_.magnet;
  if (!reference_) {
    result.refusal = Refusal::NoReadouts;
    result.refusalReason = "No readout succeeded.";
    return result;
  }
  int samples = 0;
  double sum = 0.0;
  for (const auto& [offset, readouts] : byOffset_) {
    samples += readouts;
    sum += static_cast<double>(offset) * readouts;
  }
  const double meanOffset = sum / samples;
  double squares = 0.0;
  for (const auto& [offset, readouts] : byOffset_) {
    squares += (offset - meanOffset) * (offset - meanOffset) * readouts;
  }
  const double variance = samples > 1 ? squares / (samples - 1) : 0.0;

  result.samples = samples;
  result.durationSeconds = lastSeconds_ - firstSeconds_;
  result.meanCounts = std::fmod(*reference_ + meanOffset + kCountsPerTurn, kCountsPerTurn);
  result.meanDegrees = result.meanCounts * kDegreesPerCount;
  result.readoutStdCounts = std::sqrt(variance);
  result.stdCounts = std::sqrt(std::max(variance - kCutVariance, 0.0));
  result.stdDegrees = result.stdCounts * kDegreesPerCount;

  const int lowest = byOffset_.begin()->first;
  const int highest = byOffset_.rbegin()->first;
  result.peakToPeakCounts = highest - lowest;
  result.peakToPeakDegrees = result.peakToPeakCounts * kDegreesPerCount;
  for (int offset = lowest; offset <= highest; ++offset) {
    const auto found = byOffset_.find(offset);
    result.histogram.push_back(
        {Wrapped(*reference_ + offset), found == byOffset_.end() ? 0 : found->second});
  }
  return result;
}

}  // namespace orvexa::analysis
