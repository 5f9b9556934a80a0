/*
 * Tallies the magnet status and AGC level of the readouts that succeeded, and words one verdict
 * from them. `Add` puts each readout under exactly one of four statuses, whose sum serves as the
 * number of readouts. `MagnetVerdict` then tells the first trouble it finds, however many readouts
 * were good.
 */
#include "analysis/MagnetSummary.h"

#include <algorithm>

#include "chip/NumberFormat.h"

namespace orvexa::analysis {

namespace {

constexpr int kAgcTopGain = 15;

std::string OfReadouts(int count, int readouts) {
  return " (" + chip::FormatInteger(count) + " of " + chip::FormatInteger(readouts) + " readouts)";
}

std::string PercentText(int level) {
  return chip::FormatFixed(AgcPercent(level), 1) + "%";
}

}  // namespace

void MagnetSummary::Add(const TimedReadout& readout) {
  if (!readout.ok) {
    return;
  }
  const bool close = (readout.reg34 & chip::kMagnetTooCloseBit) != 0;
  const bool far = (readout.reg34 & chip::kMagnetTooFarBit) != 0;
  const int level = readout.AgcLevel();
  // Has to come before the counters below rise, as they make up `Readouts()`. Without this case
  // `agcMin` would stay at its initial 0.
  if (Readouts() == 0) {
    agcMin = agcMax = level;
  } else {
    agcMin = std::min(agcMin, level);
    agcMax = std::max(agcMax, level);
  }
  if (close && far) {
    ++error;
  } else if (close) {
    ++tooClose;
  } else if (far) {
    ++tooFar;
  } else {
    ++inRange;
  }
}

double AgcPercent(int level) {
  // The cast avoids integer division: level 8 gives 50, level 15 gives 93.75.
  return static_cast<double>(level) / MagnetSummary::kAgcLevels * 100.0;
}

std::string MagnetVerdict(const MagnetSummary& magnet) {
  const int readouts = magnet.Readouts();
  if (readouts == 0) {
    return "No readout: nothing is known of the magnet";
  }
  // The order decides what is told: a run with both errors and too-far readouts mentions only the
  // errors.
  if (magnet.error > 0) {
    return "Magnet status \"Error\": the chip finds the magnet both too close and too far" +
           OfReadouts(magnet.error, readouts);
  }
  if (magnet.tooFar > 0) {
    return "AGC at its upper limit: the magnet is too far" + OfReadouts(magnet.tooFar, readouts);
  }
  if (magnet.tooClose > 0) {
    return "AGC at its lower limit: the magnet is too close" +
           OfReadouts(magnet.tooClose, readouts);
  }
  // In range, but with no gain left to follow a weaker or stronger field.
  if (magnet.agcMax >= kAgcTopGain) {
    return "AGC at its upper limit: the magnet is nearly too far";
  }
  if (magnet.agcMin <= 0) {
    return "AGC at its lower limit: the magnet is nearly too close";
  }
  const std::string range = magnet.agcMin == magnet.agcMax
                                ? PercentText(magnet.agcMin)
                                : PercentText(magnet.agcMin) + " to " + PercentText(magnet.agcMax);
  return "Magnet in range, AGC " + range;
}

}  // namespace orvexa::analysis
