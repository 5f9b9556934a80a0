/*
 * Edits the bus address and the zero position through ReadModifyWrite and turns both into decimal
 * text. Zeroing builds on the other functions: the position read into RegMirror goes through
 * SetZeroPosition.
 */
#include "chip/AddressAndZero.h"

#include "chip/FieldEditing.h"
#include "chip/NumberFormat.h"
#include "chip/RegisterMap.h"

namespace orvexa::chip {

std::string AddressText(std::uint16_t reg48) {
  return FormatInteger(reg48 & kAddressMask);
}

std::string ZeroPositionText(std::uint16_t reg49) {
  return FormatInteger(reg49 & kZeroPositionMask);
}

bool SetChipAddress(link::InterfaceLink& link, std::uint8_t address) {
  // Bit 7 is dropped rather than rejected: 200 becomes 72.
  const auto newAddress = static_cast<std::uint8_t>(address & kAddressMask);
  if (!ReadModifyWrite(link, kRegConfig0, kAddressMask, newAddress, AfterWrite::StoreWritten)) {
    return false;
  }
  // Follows the acknowledged write, which still had to reach the chip at its old address.
  link.State().ChipAddress = newAddress;
  return true;
}

bool SetZeroPosition(link::InterfaceLink& link, std::uint16_t zeroPosition) {
  return ReadModifyWrite(link, kRegConfig1, kZeroPositionMask, zeroPosition);
}

ZeroResult ZeroAtCurrentPosition(link::InterfaceLink& link) {
  link::SharedState& state = link.State();
  if (!link.ReadOutputs(state.ChipAddress)) {
    return {ZeroOutcome::NoOutputs, {}};
  }
  const auto z = static_cast<std::uint16_t>(state.RegMirror[kRegAbsolutePosition] & kPositionMask);
  if (!SetZeroPosition(link, z)) {
    return {ZeroOutcome::Refused, {}};
  }
  // The text comes from the mirrored register, not from z.
  return {ZeroOutcome::Zeroed, ZeroPositionText(state.RegMirror[kRegConfig1])};
}

}  // namespace orvexa::chip
