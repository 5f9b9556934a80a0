#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "ChartSample.h"

namespace orvexa::chart {

// A straight mapping of time and value to pixels: x = timeScale * seconds +
// timeOffset, y likewise.
struct PixelMap {
  double timeScale = 1.0;
  double timeOffset = 0.0;
  double valueScale = 1.0;
  double valueOffset = 0.0;

  double X(double seconds) const { return timeScale * seconds + timeOffset; }
  double Y(double value) const { return valueScale * value + valueOffset; }
};

struct PixelPoint {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const PixelPoint&) const = default;
};

// One value of the samples as a line in pixels, in pieces: a failed readout
// or a pause in the readouts ends a piece, and so does the position passing
// 360/0, which ends a piece at one edge of the plot and starts the next at
// the other, so no line crosses the plot there.
//
// Where the samples lie denser than the pixels, each pixel column keeps only
// the first, the lowest, the highest and the last value of a piece in it,
// so drawing costs the same for an hour as for a minute, and the extremes
// still show. Made afresh for each drawing; its buffers are kept.
class TraceOutline {
 public:
  using Value = double (*)(const ChartSample&);

  // The pieces of `samples[begin, end)`; `wraps` for the position.
  void Build(const std::deque<ChartSample>& samples, std::size_t begin, std::size_t end,
             Value value, bool wraps, const PixelMap& map);

  // Every point, piece after piece; each piece ends where PieceEnds says.
  const std::vector<PixelPoint>& Points() const { return points_; }
  const std::vector<std::size_t>& PieceEnds() const { return pieceEnds_; }

 private:
  // The points of one pixel column of the piece being made.
  struct Column {
    long index = 0;
    int count = 0;
    PixelPoint first, lowest, highest, last;
    bool lowestFirst = true;  // the lowest came before the highest
  };

  void Add(PixelPoint point);
  void EmitColumn();
  void EndPiece();

  std::vector<PixelPoint> points_;
  std::vector<std::size_t> pieceEnds_;
  Column column_;
  bool inPiece_ = false;
};

}  // namespace orvexa::chart
