#pragma once

#include <cstddef>
#include <vector>

namespace orvexa::chart {

// A point of a trace: x in pixels, y the value itself, mapped to pixels
// when it is drawn.
struct TracePoint {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const TracePoint&) const = default;
};

// One value of the readouts as a line, in pieces: Break() ends a piece, so
// that nothing is drawn across a failed readout, a pause in the readouts or
// the position's passing 360/0.
//
// Where points lie denser than the pixels, each pixel column keeps only the
// first, the lowest, the highest and the last value of a piece in it, in
// the order they came, so drawing costs the same for an hour as for a
// minute and the extremes still show.
class TraceOutline {
 public:
  void Clear();
  // The next point; it joins the one before unless a Break() came between.
  void Add(TracePoint point);
  void Break();

  // Every point, piece after piece; each piece ends where PieceEnds says.
  // Complete after Break().
  const std::vector<TracePoint>& Points() const { return points_; }
  const std::vector<std::size_t>& PieceEnds() const { return pieceEnds_; }

 private:
  // The points of one pixel column of the piece being made.
  struct Column {
    long index = 0;
    int count = 0;
    TracePoint first, lowest, highest, last;
    bool lowestFirst = true;  // the lowest came before the highest
  };

  void EmitColumn();
  void Emit(TracePoint point);

  std::vector<TracePoint> points_;
  std::vector<std::size_t> pieceEnds_;
  Column column_;
  bool inPiece_ = false;
};

// Runs for every value of every readout shown, up to an hour of them: kept
// where the compiler can inline it.
inline void TraceOutline::Add(TracePoint point) {
  // Truncation is the floor for the view's pixels, which are not negative;
  // for those left of it it is cheaper and good enough.
  const auto index = static_cast<long>(point.x);
  if (inPiece_ && index == column_.index) {
    Column& c = column_;
    ++c.count;
    c.last = point;
    if (point.y < c.lowest.y) {
      c.lowest = point;
      c.lowestFirst = false;
    } else if (point.y > c.highest.y) {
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

}  // namespace orvexa::chart
