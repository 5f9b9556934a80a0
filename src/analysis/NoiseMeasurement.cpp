#include "analysis/NoiseMeasurement.h"

#include <algorithm>
#include <cmath>

#include "chip/NumberFormat.h"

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

// A run averages over blocks of a twentieth of its readouts, at most ten.
constexpr int kBlocksInARun = 20;
constexpr int kLongestBlock = 10;
// A magnet that moved by less than this is at rest, whatever its noise.
constexpr double kLeastMovedCounts = 3.0;
// How far past the largest spread that blocks of noise alone make.
constexpr double kMovedMargin = 4.0;

std::string MovedReason(double moved, double allowed) {
  const std::string outcome = " during the run: noise is measured with the magnet at rest.";
  if (moved >= kCountsPerTurn) {
    return "The magnet moved " + chip::FormatFixed(moved / kCountsPerTurn, 2) + " turns" + outcome;
  }
  return "The magnet moved " + chip::FormatFixed(moved * kDegreesPerCount, 2) + "° (" +
         chip::FormatFixed(moved, 0) + " counts, where noise alone explains " +
         chip::FormatFixed(allowed, 1) + ")" + outcome;
}

}  // namespace

RestCheck::RestCheck(int block) : block_(std::max(block, 1)) {}

void RestCheck::Add(int absoluteCounts) {
  if (last_) {
    const int step = ShortWay(absoluteCounts - *last_);
    position_ += step;
    stepSum_ += step;
    stepSquares_ += static_cast<double>(step) * step;
    ++steps_;
  }
  last_ = absoluteCounts;
  blockSum_ += position_;
  if (++blockFilled_ < block_) {
    return;
  }
  const double average = static_cast<double>(blockSum_) / block_;
  lowestAverage_ = blocks_ == 0 ? average : std::min(lowestAverage_, average);
  highestAverage_ = blocks_ == 0 ? average : std::max(highestAverage_, average);
  ++blocks_;
  blockSum_ = 0;
  blockFilled_ = 0;
}

double RestCheck::MovedCounts() const {
  return highestAverage_ - lowestAverage_;
}

double RestCheck::AllowedCounts() const {
  double noise = 0.0;
  if (steps_ > 1) {
    const double stepVariance = (stepSquares_ - stepSum_ * stepSum_ / steps_) / (steps_ - 1);
    // A difference of two independent readings has twice their variance.
    noise = std::sqrt(std::max(stepVariance, 0.0) / 2.0);
  }
  // The largest of m averages of noise lies within about √(2 ln m) of
  // their spread from the middle, either way.
  const double largest = 2.0 * std::sqrt(2.0 * std::log(std::max(blocks_, 2)));
  return std::max(kLeastMovedCounts, (largest + kMovedMargin) * noise / std::sqrt(block_));
}

NoiseMeasurement::NoiseMeasurement(int count)
    : count_(std::max(count, 1)), rest_(std::clamp(count_ / kBlocksInARun, 1, kLongestBlock)) {}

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
  rest_.Add(readout.AbsoluteCounts());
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
  result.samples = samples;
  result.durationSeconds = lastSeconds_ - firstSeconds_;
  result.movedCounts = rest_.MovedCounts();
  if (!rest_.AtRest()) {
    result.refusal = Refusal::MagnetMoved;
    result.refusalReason = MovedReason(result.movedCounts, rest_.AllowedCounts());
    return result;
  }
  const double meanOffset = sum / samples;
  double squares = 0.0;
  for (const auto& [offset, readouts] : byOffset_) {
    squares += (offset - meanOffset) * (offset - meanOffset) * readouts;
  }
  const double variance = samples > 1 ? squares / (samples - 1) : 0.0;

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
