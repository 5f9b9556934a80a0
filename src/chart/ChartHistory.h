#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "chart/ChartSample.h"
#include "chip/ReadoutRecord.h"

namespace orvexa::chart {

// A stretch of readouts with one magnet status, from the first readout of it
// to the readout that ended it (or the last one so far).
struct BandRun {
  double from = 0.0;
  double to = 0.0;
  MagnetBand band = MagnetBand::NoReading;
};

// A moment marked on the time axis with a label, such as another box taken.
struct ChartMark {
  double seconds = 0.0;
  std::string label;
};

// The readouts the chart shows: the newest of them, at most `capacity` and
// none older than `keptSeconds` before the newest, so memory stays bounded
// however long the program runs. They lie side by side in memory, as every
// redraw reads all that are shown, up to an hour of them.
class ChartHistory {
 public:
  // The longest span the chart shows, at 20 readouts a second.
  static constexpr double kLongestSpanSeconds = 3600.0;
  static constexpr std::size_t kCapacity = 72000;
  // Readouts further apart than this are not joined: the readout was not
  // running in between (continuous refresh off, the chip unpowered, the box
  // gone).
  static constexpr double kGapSeconds = 1.0;

  explicit ChartHistory(std::size_t capacity = kCapacity, double keptSeconds = kLongestSpanSeconds);

  // Keeps a readout taken at `seconds`, no earlier than the one before. The
  // chip gives the speed without its sign; the sign is the direction the
  // position moved since the readout before (DirectionOfTurn), and stays as
  // it was while the position stands or after a gap.
  const ChartSample& Add(const chip::ReadoutRecord& record, double seconds);

  // Marks the moment `seconds` with `label`; the next readout is not joined
  // to the one before, whatever time lies between them.
  void AddMark(double seconds, std::string label);

  std::span<const ChartSample> Samples() const {
    return std::span<const ChartSample>(samples_).subspan(dropped_);
  }
  // The magnet status over time, in order; failed readouts and gaps lie
  // between runs.
  const std::deque<BandRun>& Runs() const { return runs_; }
  // The marks, in order, none older than the span kept.
  const std::deque<ChartMark>& Marks() const { return marks_; }
  // The sample nearest in time, or nullptr while there is none.
  const ChartSample* Nearest(double seconds) const;
  // The oldest time kept.
  std::optional<double> OldestSeconds() const;

 private:
  void ExtendRuns(const ChartSample& sample);
  void DropOld();

  std::size_t capacity_;
  double keptSeconds_;
  // The samples kept follow the first `dropped_`, which wait to be let go
  // together.
  std::vector<ChartSample> samples_;
  std::size_t dropped_ = 0;
  std::deque<BandRun> runs_;
  std::deque<ChartMark> marks_;
  // A mark came after the newest readout.
  bool breakBeforeNext_ = false;
  int direction_ = 1;
};

}  // namespace orvexa::chart
