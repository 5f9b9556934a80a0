#pragma once

#include "analysis/MagnetSummary.h"
#include "analysis/TimedReadout.h"

namespace orvexa::analysis {

// What a measurement keeps of every readout it takes: how many it took, how
// many of them failed, and the magnet in those that succeeded.
struct ReadoutTally {
  int taken = 0;
  int failed = 0;
  MagnetSummary magnet;

  // Counts the readout in; true when it succeeded, so its registers count.
  bool Count(const TimedReadout& readout) {
    ++taken;
    if (!readout.ok) {
      ++failed;
      return false;
    }
    magnet.Add(readout);
    return true;
  }
};

}  // namespace orvexa::analysis
