#pragma once

#include <cstdint>
#include <string>

#include "chip/RegisterMap.h"
#include "link/InterfaceLink.h"
#include "link/USBtoOrvexa_Variables.h"

// One readout of the output registers and when it was taken: what both
// measurements of the lab are fed with.
namespace orvexa::analysis {

// Counts of the absolute position in one turn.
inline constexpr int kCountsPerTurn = chip::kPositionSteps;
inline constexpr double kDegreesPerCount = 360.0 / kCountsPerTurn;

struct TimedReadout {
  double seconds = 0.0;  // when the request went out, on any steady time base
  bool ok = false;       // false: the read failed and the registers mean nothing
  std::uint16_t reg32 = 0;
  std::uint16_t reg33 = 0;
  std::uint16_t reg34 = 0;
  std::uint16_t reg35 = 0;
  // Where it came from: the interface box and the chip's bus address.
  std::string boxSerial{};
  std::uint8_t chipAddress = 0;

  // Register 33 bits 0 to 11: the angle from the chip's absolute zero.
  int AbsoluteCounts() const { return reg33 & chip::kPositionMask; }
  // Neither "too close" nor "too far".
  bool MagnetInRange() const {
    return (reg34 & (chip::kMagnetTooCloseBit | chip::kMagnetTooFarBit)) == 0;
  }
  // The AGC level as the readout shows it: the gain, plus 1 when too far.
  int AgcLevel() const;
};

// The readout that RegMirror holds, stamped with `seconds`, the box opened
// last and the chip's address.
TimedReadout ReadoutOf(const link::SharedState& state, double seconds, bool ok);

// Reads the outputs of the chip at ChipAddress now, stamped with the link's
// clock just before the request went out.
TimedReadout TakeReadout(link::InterfaceLink& link);

}  // namespace orvexa::analysis
