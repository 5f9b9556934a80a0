#include "ChartHistory.h"

#include <algorithm>
#include <cmath>

#include "PositionWrap.h"

namespace orvexa::chart {

ChartHistory::ChartHistory(std::size_t capacity, double keptSeconds)
    : capacity_(std::max<std::size_t>(capacity, 1)), keptSeconds_(keptSeconds) {}

const ChartSample& ChartHistory::Add(const chip::ReadoutRecord& record, double seconds) {
  const ChartSample* previous = samples_.empty() ? nullptr : &samples_.back();
  ChartSample sample;
  sample.seconds = seconds;
  sample.valid = record.valid;
  sample.afterGap =
      previous == nullptr || !previous->valid || seconds - previous->seconds > kGapSeconds;
  if (record.valid) {
    sample.degrees = record.Degrees();
    sample.agcPercent = record.agcPercent;
    sample.band = BandOf(record.magnet);
    if (!sample.afterGap) {
      direction_ = DirectionOfTurn(previous->degrees, sample.degrees, record.speedHz,
                                   seconds - previous->seconds, direction_);
    }
    sample.direction = direction_;
    sample.speedHz = direction_ * std::abs(record.speedHz);
  }
  samples_.push_back(sample);
  ExtendRuns(sample);
  DropOld();
  return samples_.back();
}

void ChartHistory::ExtendRuns(const ChartSample& sample) {
  if (!sample.valid) {
    return;  // a hole in the band
  }
  if (!sample.afterGap && !runs_.empty()) {
    BandRun& last = runs_.back();
    last.to = sample.seconds;
    if (last.band == sample.band) {
      return;
    }
  }
  runs_.push_back({sample.seconds, sample.seconds, sample.band});
}

void ChartHistory::DropOld() {
  const double newest = samples_.back().seconds;
  while (samples_.size() > capacity_ || samples_.front().seconds < newest - keptSeconds_) {
    samples_.pop_front();
  }
  const double oldest = samples_.front().seconds;
  while (!runs_.empty() && runs_.front().to < oldest) {
    runs_.pop_front();
  }
  if (!runs_.empty()) {
    runs_.front().from = std::max(runs_.front().from, oldest);
  }
}

const ChartSample* ChartHistory::Nearest(double seconds) const {
  if (samples_.empty()) {
    return nullptr;
  }
  const auto after = std::lower_bound(
      samples_.begin(), samples_.end(), seconds,
      [](const ChartSample& sample, double time) { return sample.seconds < time; });
  if (after == samples_.begin()) {
    return &*after;
  }
  const auto before = std::prev(after);
  if (after == samples_.end() || seconds - before->seconds <= after->seconds - seconds) {
    return &*before;
  }
  return &*after;
}

std::optional<double> ChartHistory::OldestSeconds() const {
  if (samples_.empty()) {
    return std::nullopt;
  }
  return samples_.front().seconds;
}

}  // namespace orvexa::chart
