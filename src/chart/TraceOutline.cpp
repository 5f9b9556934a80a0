/*
 * Thins each pixel column gathered by Add() to at most four points and marks where pieces end.
 */
#include "chart/TraceOutline.h"

namespace orvexa::chart {

void TraceOutline::Clear() {
  points_.clear();
  pieceEnds_.clear();
  inPiece_ = false;
}

void TraceOutline::Break() {
  if (!inPiece_) {
    return;
  }
  EmitColumn();
  inPiece_ = false;
  pieceEnds_.push_back(points_.size());
}

void TraceOutline::Emit(TracePoint point) {
  // Equal neighbours merge only within a piece, so every piece keeps at least one point.
  const std::size_t pieceStart = pieceEnds_.empty() ? 0 : pieceEnds_.back();
  if (points_.size() == pieceStart || points_.back() != point) {
    points_.push_back(point);
  }
}

void TraceOutline::EmitColumn() {
  const Column& c = column_;
  Emit(c.first);
  // With one or two points, first and last already cover the extremes.
  if (c.count > 2) {
    Emit(c.lowestFirst ? c.lowest : c.highest);
    Emit(c.lowestFirst ? c.highest : c.lowest);
  }
  Emit(c.last);
}

}  // namespace orvexa::chart
