#pragma once

#include <string>

#include "analysis/TimedReadout.h"

namespace orvexa::analysis {

// The magnet during a run: how many readouts gave each magnet status, and
// the range of the AGC level.
struct MagnetSummary {
  static constexpr int kAgcLevels = 16;  // the level in percent is level / 16 x 100

  int inRange = 0;
  int tooClose = 0;
  int tooFar = 0;
  int error = 0;   // too close and too far at once
  int agcMin = 0;  // AGC level, 0 to 16 (the gain, plus 1 when too far)
  int agcMax = 0;

  void Add(const TimedReadout& readout);
  int Readouts() const { return inRange + tooClose + tooFar + error; }
  bool AlwaysInRange() const { return Readouts() > 0 && inRange == Readouts(); }
};

double AgcPercent(int level);

// One line on the magnet for the user, e.g. "AGC at its upper limit: the
// magnet is too far (12 of 200 readouts)".
std::string MagnetVerdict(const MagnetSummary& magnet);

}  // namespace orvexa::analysis
