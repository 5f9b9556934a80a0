#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/Harmonics.h"
#include "analysis/MagnetSummary.h"
#include "analysis/ReadoutTally.h"
#include "analysis/Refusal.h"
#include "analysis/TimedReadout.h"
#include "analysis/TurnTracker.h"

namespace orvexa::analysis {

// One point of the error curve: how far the chip's reading was from the
// fitted steady turn, against the fitted angle.
struct ErrorPoint {
  double angleDegrees = 0.0;  // 0 to 360 from the chip's absolute zero
  double errorDegrees = 0.0;
  int direction = 0;  // +1: the absolute position rose; -1: it fell
};

struct LinearityResult {
  Refusal refusal = Refusal::None;
  std::string refusalReason;

  int samples = 0;     // readouts that succeeded
  int failed = 0;      // readouts that failed, left out
  int used = 0;        // readouts in the stretches measured
  double turns = 0.0;  // turned in the stretches measured
  bool bothDirections = false;
  double speedTurnsPerSecond = 0.0;
  double speedChangePercent = 0.0;  // the largest drift of the speed over a stretch
  double readoutsPerTurn = 0.0;     // the fewest of any stretch measured

  // The integral non-linearity: the peak-to-peak of the error that
  // harmonics 1 to 8 make, which leaves the noise out.
  double peakToPeakDegrees = 0.0;
  // The peak-to-peak of the error curve itself, noise and all.
  double curvePeakToPeakDegrees = 0.0;
  // The standard deviation of what harmonics 1 to 8 leave of the curve.
  double noiseDegrees = 0.0;
  std::vector<Harmonic> harmonics;  // orders 1 to 8
  // When both directions were turned: the largest difference between the
  // error turning one way and turning the other, at one angle. A lag that
  // is the same at every angle does not show: it cannot be told from the
  // moment the magnet turned back.
  std::optional<double> hysteresisDegrees;
  std::vector<ErrorPoint> errorCurve;  // in the order of the readouts

  MagnetSummary magnet;

  bool Refused() const { return refusal != Refusal::None; }
};

// Linearity at constant speed: the magnet turned steadily for at least one
// whole turn, one way or both. Fed one readout at a time, so a window can
// show it running; complete once the magnet has travelled the turns asked.
class LinearityMeasurement {
 public:
  static constexpr double kDefaultTurns = 2.0;
  static constexpr int kMinReadoutsPerTurn = 32;
  // An hour and a half at 20 readouts a second: past it nothing is taken.
  static constexpr int kMaxReadouts = 100'000;

  explicit LinearityMeasurement(double turns = kDefaultTurns);

  // Takes the readout in, failed or not; false once the measurement is
  // complete, when it is not taken.
  bool Add(const TimedReadout& readout);

  double Turns() const { return turns_; }
  double TurnsSoFar() const;
  bool Complete() const;
  double Progress() const;

  // The figures of the readouts taken so far, or the reason there are none.
  LinearityResult Result() const;

 private:
  double turns_;
  ReadoutTally tally_;
  TurnTracker tracker_;
};

}  // namespace orvexa::analysis
