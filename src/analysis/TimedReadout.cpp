/*
 * Copies the link's shared registers into a readout with its time and source, either as they stand
 * or after a fresh read.
 */
#include "analysis/TimedReadout.h"

namespace orvexa::analysis {

// A gain of 5 with the too-far bit set gives a level of 6.
int TimedReadout::AgcLevel() const {
  return (reg35 >> chip::kAgcGainShift) + ((reg34 & chip::kMagnetTooFarBit) != 0 ? 1 : 0);
}

TimedReadout ReadoutOf(const link::SharedState& state, double seconds, bool ok) {
  return {.seconds = seconds,
          .ok = ok,
          .reg32 = state.RegMirror[chip::kRegRelativePosition],
          .reg33 = state.RegMirror[chip::kRegAbsolutePosition],
          .reg34 = state.RegMirror[chip::kRegMagnetStatus],
          .reg35 = state.RegMirror[chip::kRegTacho],
          .boxSerial = state.LastOpenedSerial,
          .chipAddress = state.ChipAddress};
}

TimedReadout TakeReadout(link::InterfaceLink& link) {
  platform::Clock& clock = link.GetClock();
  // The casts make this a floating-point division, which keeps the fractions of a second.
  const double seconds =
      static_cast<double>(clock.HighResCounter()) / static_cast<double>(clock.HighResFrequency());
  const bool ok = link.ReadOutputs(link.State().ChipAddress);
  // A failed read still gives a readout with its time, so that it can be counted as failed.
  return ReadoutOf(link.State(), seconds, ok);
}

}  // namespace orvexa::analysis
