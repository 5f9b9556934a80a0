#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "link/InterfaceLink.h"

// The two numeric configuration fields: the chip's bus address in
// register 48 bits 0 to 6 and the zero position in register 49 bits 0 to 11.
// The windows validate the typed text and show the messages; these do the
// register work.
namespace orvexa::chip {

inline constexpr std::string_view kAddressChangeFailedText = "The address change was unsuccessful.";
inline constexpr std::string_view kZeroChangeFailedText =
    "The zero position change was unsuccessful.";

// The field texts the configuration view shows: register 48 bits 0 to 6 and
// register 49 bits 0 to 11 in decimal, without leading zeros.
std::string AddressText(std::uint16_t reg48);
std::string ZeroPositionText(std::uint16_t reg49);

// Set bus address, steps 6 to 10: read-modify-write of register 48 at the
// present ChipAddress with `address` in bits 0 to 6 (bits 7 to 15 as read).
// Acknowledged: RegMirror[48] := the value written, ChipAddress := address,
// no read-back (the chip answers at its new address), true. Refused, or the
// read failed (then nothing is written): false, ChipAddress unchanged.
bool SetChipAddress(link::InterfaceLink& link, std::uint8_t address);

// Set zero position, steps 5 to 9: read-modify-write of register 49 with
// `zeroPosition` in bits 0 to 11 (bits 12 to 15 as read), read back when
// acknowledged. False when refused or when the read failed (nothing written).
bool SetZeroPosition(link::InterfaceLink& link, std::uint16_t zeroPosition);

// Zero at the current position (the "Zero" button and the panel's zero spot).
enum class ZeroOutcome {
  NoOutputs,  // ReadOutputs failed: nothing written, no message
  Refused,    // the write was refused, or register 49 could not be read and
              // nothing was written: "The zero position change was unsuccessful."
  Zeroed,     // acknowledged and read back: zeroText goes into EdPosZ
};

struct ZeroResult {
  ZeroOutcome outcome = ZeroOutcome::NoOutputs;
  std::string zeroText;  // register 49 bits 0 to 11 in decimal, when Zeroed

  bool operator==(const ZeroResult&) const = default;
};

// ReadOutputs; z := register 33 bits 0 to 11; register 49 := (register 49 as
// read AND 0xF000) OR z; read back.
ZeroResult ZeroAtCurrentPosition(link::InterfaceLink& link);

}  // namespace orvexa::chip
