#include "chip/EepromTransfer.h"

#include "chip/PowerDownSuspension.h"
#include "chip/RegisterMap.h"

namespace orvexa::chip {

namespace {

constexpr std::uint8_t kImageWords = 8;       // EEPROM registers 0 to 7
constexpr std::uint8_t kProgrammedWords = 4;  // 0 to 3 are written

bool ImageMatchesRegisters(const link::SharedState& state) {
  for (std::uint8_t k = 0; k < kImageWords; ++k) {
    if (state.RegMirror[kEepromConfig0 + k] != state.RegMirror[kRegConfig0 + k]) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string_view ProgramFailureText(ProgramOutcome outcome) {
  switch (outcome) {
    case ProgramOutcome::NotWritten:
      return kEepromWriteFailedText;
    case ProgramOutcome::Mismatch:
      return kEepromMismatchText;
    case ProgramOutcome::NotVerified:
      return kEepromReadingFailedText;
    case ProgramOutcome::Programmed:
      break;
  }
  return {};
}

ProgramOutcome ProgramEeprom(link::InterfaceLink& link) {
  link::SharedState& state = link.State();
  PowerDownSuspension suspension(link, PowerDownSuspension::Style::Programming);
  if (!suspension.Suspend()) {
    return ProgramOutcome::NotWritten;
  }
  for (std::uint8_t k = 0; k < kProgrammedWords; ++k) {
    if (!link.WriteRegister(state.ChipAddress, static_cast<std::uint8_t>(kEepromConfig0 + k),
                            state.RegMirror[kRegConfig0 + k])) {
      return ProgramOutcome::NotWritten;
    }
  }
  // Comparing with an image that was not read back would compare with
  // whatever an earlier read left in RegMirror.
  if (!link.ReadAllRegisters(state.ChipAddress)) {
    return ProgramOutcome::NotVerified;
  }
  if (!ImageMatchesRegisters(state)) {
    return ProgramOutcome::Mismatch;
  }
  return suspension.Resume() ? ProgramOutcome::Programmed : ProgramOutcome::NotWritten;
}

bool ReadEepromConfiguration(link::InterfaceLink& link) {
  link::SharedState& state = link.State();
  std::uint16_t& config0 = state.RegMirror[kRegConfig0];
  // The suspension is done here rather than by PowerDownSuspension, whose
  // read-first style goes on when register 48 cannot be read; here that read
  // failing ends the reading.
  if (!link.ReadRegister(state.ChipAddress, kRegConfig0)) {
    return false;
  }
  const bool suspended = (config0 & kPowerDownBit) != 0;
  if (suspended) {
    config0 = static_cast<std::uint16_t>(config0 & ~kPowerDownBit);
    link.WriteRegister(state.ChipAddress, kRegConfig0, config0);
  }
  // Writing EEPROM register 0 with anything but what it holds would change
  // the stored configuration.
  if (!link.ReadRegister(state.ChipAddress, kEepromConfig0)) {
    return false;
  }
  link.WriteRegister(state.ChipAddress, kEepromConfig0, state.RegMirror[kEepromConfig0]);
  state.ChipAddress = static_cast<std::uint8_t>(state.RegMirror[kEepromConfig0] & kAddressMask);
  if (!link.ReadAllRegisters(state.ChipAddress)) {
    return false;
  }
  if (suspended) {
    config0 = static_cast<std::uint16_t>(config0 | kPowerDownBit);
    link.WriteRegister(state.ChipAddress, kRegConfig0, config0);
  }
  return true;
}

}  // namespace orvexa::chip
