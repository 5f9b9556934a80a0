/*
 * Clears the power-down bit of register 48 before a longer exchange with the chip and sets it
 * again afterwards. Suspend records in suspended_ whether there is anything to undo, Resume acts
 * only on that flag, and both send through WriteConfig0.
 */
#include "chip/PowerDownSuspension.h"

#include "chip/RegisterMap.h"

namespace orvexa::chip {

bool PowerDownSuspension::Suspend() {
  link::SharedState& state = link_.State();
  suspended_ = false;
  if (style_ == Style::ReadFirstWriteOnce && !link_.ReadRegister(state.ChipAddress, kRegConfig0)) {
    return true;
  }
  if ((state.RegMirror[kRegConfig0] & kPowerDownBit) == 0) {
    return true;
  }
  if (!WriteConfig0(kRegConfig0, false)) {
    state.RegMirror[kRegConfig0] |= kPowerDownBit;
    return false;
  }
  suspended_ = true;
  return true;
}

bool PowerDownSuspension::Resume() {
  if (!suspended_) {
    return true;
  }
  if (style_ == Style::Programming) {
    // Both calls edit the same mirror word: with 0x0A3F the EEPROM gets 0x0A3F, then register 48
    // gets 0x083F, so power-down stays off during the read below.
    if (!WriteConfig0(kEepromConfig0, true) || !WriteConfig0(kRegConfig0, false)) {
      return false;
    }
    link_.ReadRegister(link_.State().ChipAddress, kEepromConfig0);
  }
  if (!WriteConfig0(kRegConfig0, true)) {
    return false;
  }
  suspended_ = false;
  return true;
}

bool PowerDownSuspension::WriteConfig0(std::uint8_t reg, bool powerDown) {
  link::SharedState& state = link_.State();
  std::uint16_t& config0 = state.RegMirror[kRegConfig0];
  // The mirror changes before the write and keeps the new value if it is refused, which is why
  // Suspend puts the bit back itself.
  config0 =
      static_cast<std::uint16_t>(powerDown ? config0 | kPowerDownBit : config0 & ~kPowerDownBit);
  if (style_ == Style::ReadFirstWriteOnce) {
    link_.WriteRegister(state.ChipAddress, reg, config0);  // the answer is not looked at
    return true;
  }
  for (int attempt = 0; attempt < kMaxWriteAttempts; ++attempt) {
    if (link_.WriteRegister(state.ChipAddress, reg, config0)) {
      return true;
    }
  }
  return false;
}

}  // namespace orvexa::chip
