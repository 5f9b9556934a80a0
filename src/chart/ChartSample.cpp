/*
 * Translates between the chip layer's magnet status and the chart's bands, in both directions.
 * BandOf never gives NoReading, which is what a sample of a failed readout keeps by default.
 */
#include "chart/ChartSample.h"

#include "chip/ReadoutRecord.h"
#include "chip/RegisterMap.h"

namespace orvexa::chart {

MagnetBand BandOf(const chip::MagnetStatus& status) {
  // The status texts are the chip layer's, one per combination of the two
  // distance bits.
  if (status == chip::MagnetStatusOf(0)) {
    return MagnetBand::InRange;
  }
  if (status == chip::MagnetStatusOf(chip::kMagnetTooCloseBit)) {
    return MagnetBand::TooClose;
  }
  if (status == chip::MagnetStatusOf(chip::kMagnetTooFarBit)) {
    return MagnetBand::TooFar;
  }
  // Both bits set, and any status that matches none of the above.
  return MagnetBand::Error;
}

std::string_view BandText(MagnetBand band) {
  switch (band) {
    case MagnetBand::NoReading:
      return chip::kNoReplyStatus;
    case MagnetBand::InRange:
      return chip::MagnetStatusOf(0).text;
    case MagnetBand::TooClose:
      return chip::MagnetStatusOf(chip::kMagnetTooCloseBit).text;
    case MagnetBand::TooFar:
      return chip::MagnetStatusOf(chip::kMagnetTooFarBit).text;
    case MagnetBand::Error:
      // Leaves the switch for the return below, which gives the text for both bits.
      break;
  }
  return chip::MagnetStatusOf(chip::kMagnetTooCloseBit | chip::kMagnetTooFarBit).text;
}

int Severity(MagnetBand band) {
  // The order of the enumerators is the ranking, from NoReading at 0 to Error at 4, so reordering
  // MagnetBand changes which band wins.
  return static_cast<int>(band);
}

}  // namespace orvexa::chart
