/*
 * Turns readouts into samples and keeps the samples, the magnet status runs and the marks within
 * the same span. Add works in a fixed order: it compares with the previous sample, appends the new
 * one, extends the runs, then drops what is too old. Times must not go backwards, as the trimming
 * and the search in Nearest rely on their order.
 */
#include "chart/ChartHistory.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "chart/PositionWrap.h"

namespace orvexa::chart {

// A capacity of at least 1 keeps the newest sample from being dropped, so Add has one to return.
ChartHistory::ChartHistory(std::size_t capacity, double keptSeconds)
    : capacity_(std::max<std::size_t>(capacity, 1)), keptSeconds_(keptSeconds) {}

const ChartSample& ChartHistory::Add(const chip::ReadoutRecord& record, double seconds) {
  const ChartSample* previous = Samples().empty() ? nullptr : &samples_.back();
  ChartSample sample;
  sample.seconds = seconds;
  sample.valid = record.valid;
  // Exactly kGapSeconds apart still counts as joined.
  sample.afterGap = previous == nullptr || !previous->valid ||
                    seconds - previous->seconds > kGapSeconds || breakBeforeNext_;
  // A failed readout uses up the break too, but the one after it is still not joined, as its
  // predecessor is invalid.
  breakBeforeNext_ = false;
  if (record.valid) {
    sample.degrees = static_cast<float>(record.Degrees());
    sample.agcPercent = static_cast<float>(record.agcPercent);
    sample.band = BandOf(record.magnet);
    if (!sample.afterGap) {
      direction_ = DirectionOfTurn(previous->degrees, sample.degrees, record.speedHz,
                                   seconds - previous->seconds, direction_);
    }
    sample.direction = static_cast<std::int8_t>(direction_);
    sample.speedHz = static_cast<float>(direction_ * std::abs(record.speedHz));
  }
  samples_.push_back(sample);
  ExtendRuns(sample);
  DropOld();
  return samples_.back();
}

void ChartHistory::AddMark(double seconds, std::string label) {
  marks_.push_back({seconds, std::move(label)});
  breakBeforeNext_ = true;
}

void ChartHistory::ExtendRuns(const ChartSample& sample) {
  if (!sample.valid) {
    return;  // a hole in the band
  }
  if (!sample.afterGap && !runs_.empty()) {
    BandRun& last = runs_.back();
    // The old run reaches to this readout even when the status changes, so runs meet without a
    // hole: in range at 1.0 and too far at 1.5 give 1.0 to 1.5, then a run starting at 1.5.
    last.to = sample.seconds;
    if (last.band == sample.band) {
      return;
    }
  }
  runs_.push_back({sample.seconds, sample.seconds, sample.band});
}

void ChartHistory::DropOld() {
  const double newest = samples_.back().seconds;
  while (samples_.size() - dropped_ > capacity_ ||
         samples_[dropped_].seconds < newest - keptSeconds_) {
    ++dropped_;
  }
  // Let go once they are a quarter of what is kept: the move is rare, and
  // the memory stays within a quarter over what is kept.
  if (dropped_ > (samples_.size() - dropped_) / 4) {
    // With 72000 kept, the erase comes once 18001 are dropped, as 72000 / 4 is 18000.
    samples_.erase(samples_.begin(), samples_.begin() + static_cast<long>(dropped_));
    dropped_ = 0;
  }
  const double oldest = samples_[dropped_].seconds;
  while (!runs_.empty() && runs_.front().to < oldest) {
    runs_.pop_front();
  }
  if (!runs_.empty()) {
    runs_.front().from = std::max(runs_.front().from, oldest);
  }
  // Measured from the newest readout, not the oldest sample, so a mark can outlast the samples
  // around it when capacity is what trims them.
  while (!marks_.empty() && marks_.front().seconds < newest - keptSeconds_) {
    marks_.pop_front();
  }
}

const ChartSample* ChartHistory::Nearest(double seconds) const {
  const std::span<const ChartSample> samples = Samples();
  if (samples.empty()) {
    return nullptr;
  }
  const auto after = std::lower_bound(
      samples.begin(), samples.end(), seconds,
      [](const ChartSample& sample, double time) { return sample.seconds < time; });
  if (after == samples.begin()) {
    return &*after;
  }
  const auto before = std::prev(after);
  // A tie goes to the earlier sample: 10.5 between 10 and 11 gives 10. Past the last sample, the
  // last is returned.
  if (after == samples.end() || seconds - before->seconds <= after->seconds - seconds) {
    return &*before;
  }
  return &*after;
}

std::optional<double> ChartHistory::OldestSeconds() const {
  if (Samples().empty()) {
    return std::nullopt;
  }
  return Samples().front().seconds;
}

}  // namespace orvexa::chart
