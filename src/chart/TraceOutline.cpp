#include "TraceOutline.h"

#include <cmath>

#include "PositionWrap.h"

namespace orvexa::chart {

void TraceOutline::Build(const std::deque<ChartSample>& samples, std::size_t begin, std::size_t end,
                         Value value, bool wraps, const PixelMap& map) {
  points_.clear();
  pieceEnds_.clear();
  inPiece_ = false;
  const ChartSample* previous = nullptr;
  for (std::size_t i = begin; i < end; ++i) {
    const ChartSample& sample = samples[i];
    if (!sample.valid || sample.afterGap) {
      EndPiece();
    } else if (wraps && previous != nullptr) {
      if (const auto crossing = CrossingOfWrap(previous->seconds, previous->degrees, sample.seconds,
                                               sample.degrees, sample.direction)) {
        const double x = map.X(crossing->seconds);
        Add({x, map.Y(crossing->leftAt)});
        EndPiece();
        Add({x, map.Y(crossing->enteredAt)});
      }
    }
    if (sample.valid) {
      Add({map.X(sample.seconds), map.Y(value(sample))});
      previous = &sample;
    } else {
      previous = nullptr;
    }
  }
  EndPiece();
}

void TraceOutline::Add(PixelPoint point) {
  const auto index = static_cast<long>(std::floor(point.x));
  if (inPiece_ && index == column_.index) {
    Column& c = column_;
    ++c.count;
    c.last = point;
    if (point.y < c.lowest.y) {
      c.lowest = point;
      c.lowestFirst = false;
    }
    if (point.y > c.highest.y) {
      c.highest = point;
      c.lowestFirst = true;
    }
    return;
  }
  if (inPiece_) {
    EmitColumn();
  }
  inPiece_ = true;
  column_ = {index, 1, point, point, point, point, true};
}

void TraceOutline::EmitColumn() {
  const Column& c = column_;
  const auto emit = [this](PixelPoint point) {
    if (points_.size() == (pieceEnds_.empty() ? 0 : pieceEnds_.back()) || points_.back() != point) {
      points_.push_back(point);
    }
  };
  emit(c.first);
  if (c.count > 2) {
    emit(c.lowestFirst ? c.lowest : c.highest);
    emit(c.lowestFirst ? c.highest : c.lowest);
  }
  emit(c.last);
}

void TraceOutline::EndPiece() {
  if (!inPiece_) {
    return;
  }
  EmitColumn();
  inPiece_ = false;
  pieceEnds_.push_back(points_.size());
}

}  // namespace orvexa::chart
