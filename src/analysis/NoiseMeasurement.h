#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analysis/MagnetSummary.h"
#include "analysis/Provenance.h"
#include "analysis/ReadoutTally.h"
#include "analysis/Refusal.h"
#include "analysis/TimedReadout.h"

namespace orvexa::analysis {

struct HistogramBin {
  int counts = 0;  // a reading of the absolute position, 0 to 4095
  int readouts = 0;

  bool operator==(const HistogramBin&) const = default;
};

struct NoiseResult {
  Refusal refusal = Refusal::None;
  std::string refusalReason;

  int samples = 0;  // readouts that succeeded
  int failed = 0;   // readouts that failed, left out
  double durationSeconds = 0.0;

  // Taken the short way round the wrap, so 4095 and 0 are one count apart;
  // the mean lies in 0 to 4096.
  double meanCounts = 0.0;
  double meanDegrees = 0.0;
  // The noise of the angle: the readouts' standard deviation with the share
  // of the cut to whole counts (a twelfth of a count squared) taken out.
  // Below about half a count the readouts cannot tell noise from that cut.
  double stdCounts = 0.0;
  double stdDegrees = 0.0;
  // The readouts' standard deviation as they came.
  double readoutStdCounts = 0.0;
  int peakToPeakCounts = 0;
  double peakToPeakDegrees = 0.0;
  // Every count from the lowest reading to the highest, in order across the wrap.
  std::vector<HistogramBin> histogram;
  // How far the magnet moved during the run (`RestCheck`), in counts.
  double movedCounts = 0.0;

  MagnetSummary magnet;
  Provenance provenance;

  bool Refused() const { return refusal != Refusal::None; }
};

// Whether the magnet stayed at rest during a noise run. The readings are
// followed the short way round from one to the next, so a magnet that turns
// is seen turning however far it goes, and averaged over blocks of readouts
// in a row; how far the magnet moved is the spread of those averages. The
// noise moves them too: by its own spread, taken from the differences of
// neighbours (which a steady turn leaves alone), divided by the root of the
// block's length, as far as the number of blocks lets the largest of them
// go. Past that, and past a few counts, the magnet moved.
class RestCheck {
 public:
  // Averages over `block` readouts (at least 1).
  explicit RestCheck(int block);

  void Add(int absoluteCounts);

  double MovedCounts() const;
  // How far the noise alone moves the averages.
  double AllowedCounts() const;
  bool AtRest() const { return MovedCounts() <= AllowedCounts(); }

 private:
  int block_;
  std::optional<int> last_;  // the last reading as it came
  long long position_ = 0;   // ... followed round from the first
  // The differences of neighbours.
  double stepSum_ = 0.0;
  double stepSquares_ = 0.0;
  int steps_ = 0;
  // The block being filled, and the averages of those done.
  long long blockSum_ = 0;
  int blockFilled_ = 0;
  int blocks_ = 0;
  double lowestAverage_ = 0.0;
  double highestAverage_ = 0.0;
};

// Noise at rest: the spread of `count` readouts of a magnet that does not
// move. Fed one readout at a time, so a window can show it running. A run
// in which the magnet moved gives no figures: its spread would be the
// motion's, not the noise's.
class NoiseMeasurement {
 public:
  static constexpr int kDefaultCount = 200;

  explicit NoiseMeasurement(int count = kDefaultCount);

  // Takes the readout in, failed or not; false once the measurement is
  // complete, when it is not taken.
  bool Add(const TimedReadout& readout);

  int Count() const { return count_; }
  int Taken() const { return tally_.taken; }
  bool Complete() const { return tally_.taken >= count_; }
  double Progress() const { return static_cast<double>(tally_.taken) / count_; }

  // The figures of the readouts taken so far.
  NoiseResult Result() const;

 private:
  int count_;
  ReadoutTally tally_;
  std::optional<int> reference_;  // the first reading that succeeded
  // Readouts by their distance from the reference, the short way round.
  std::map<int, int> byOffset_;
  RestCheck rest_;
  double firstSeconds_ = 0.0;
  double lastSeconds_ = 0.0;
};

}  // namespace orvexa::analysis
