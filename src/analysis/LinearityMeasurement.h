#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/Harmonics.h"
#include "analysis/MagnetSummary.h"
#include "analysis/MeasuredStretches.h"
#include "analysis/Provenance.h"
#include "analysis/ReadoutTally.h"
#include "analysis/Refusal.h"
#include "analysis/TimedReadout.h"
#include "analysis/TurnTracker.h"

namespace orvexa::analysis {

// Which way a linearity run is asked to turn the magnet for its turns: one
// way (either), or one way and then the other.
enum class Directions { OneWay, BothWays };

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
  // Why the run ended short of the turns asked (stopped, or it reached the
  // most readouts a run takes), or empty. Its figures are of what it took.
  std::string stoppedShort;

  // What the run was asked for: turns in each direction.
  double turnsAsked = 0.0;
  Directions directionsAsked = Directions::OneWay;
  // The turns measured in each direction: the stretches of a whole turn or
  // more.
  TurnsByDirection turnsByDirection;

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
  // With the hysteresis: the largest gap the noise of the run makes alone
  // (`HysteresisNoiseFloorCounts`). The hysteresis is uncertain by this
  // much; below it, it cannot be told from none.
  std::optional<double> hysteresisFloorDegrees;
  std::vector<ErrorPoint> errorCurve;  // in the order of the readouts

  MagnetSummary magnet;
  Provenance provenance;

  bool Refused() const { return refusal != Refusal::None; }
  bool HysteresisAboveFloor() const {
    return hysteresisDegrees && hysteresisFloorDegrees &&
           *hysteresisDegrees > *hysteresisFloorDegrees;
  }
};

// Linearity at constant speed: the magnet turned steadily for at least one
// whole turn, one way or both. Fed one readout at a time, so a window can
// show it running. The turns asked are counted in each direction as the
// analysis measures them (`MeasurableTurns`): one way, the run is complete
// once either direction has them; both ways, once each has.
class LinearityMeasurement {
 public:
  static constexpr double kDefaultTurns = 2.0;
  static constexpr int kMinReadoutsPerTurn = 32;
  // An hour and a half at 20 readouts a second: past it nothing is taken,
  // and the run ends short of its turns.
  static constexpr int kMaxReadouts = 100'000;
  // A magnet that has not turned on for this long is told as waited for.
  static constexpr double kStillSeconds = 2.0;

  explicit LinearityMeasurement(double turns = kDefaultTurns,
                                Directions directions = Directions::OneWay);

  // Takes the readout in, failed or not; false once the measurement is
  // complete, when it is not taken.
  bool Add(const TimedReadout& readout);

  // The turns asked in each direction, and whether both were asked.
  double Turns() const { return turns_; }
  Directions DirectionsAsked() const { return directions_; }
  // The turns so far in each direction, the stretch being turned included.
  TurnsByDirection TurnsSoFar() const;
  // The turns asked are measured.
  bool TurnsReached() const;
  // No more readouts are taken: the turns asked are measured, or the run
  // reached the most readouts it takes.
  bool Complete() const;
  double Progress() const;
  // What the run waits for while the magnet does not get it on, e.g. "the
  // magnet to turn: it moved 0.35° in 3.0 s"; empty while it does.
  std::string Waiting() const;

  // The figures of the readouts taken so far, or the reason there are none.
  LinearityResult Result() const;

 private:
  double turns_;
  Directions directions_;
  ReadoutTally tally_;
  TurnTracker tracker_;
};

}  // namespace orvexa::analysis
