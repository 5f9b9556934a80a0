#pragma once

#include <string_view>

#include "link/InterfaceLink.h"

// Copying the configuration between the chip's registers 48 to 55 and its
// EEPROM image, registers 0 to 7 (EEPROM register k holds the stored value
// of register 48 + k). Both keep the autonomous power-down mode out of the
// way while they work and leave it suspended when they fail.
namespace orvexa::chip {

inline constexpr std::string_view kEepromWriteFailedText = "Can not write to the EEPROM";
inline constexpr std::string_view kEepromMismatchText =
    "The data was not correctly written to the EEPROM";
inline constexpr std::string_view kEepromReadingFailedText = "The reading was unsuccessful.";

enum class ProgramOutcome {
  Programmed,   // stored, checked, power-down restored
  NotWritten,   // a write was refused (an EEPROM write, or the power-down
                // suspension's writes after their bounded repetitions)
  Mismatch,     // the image read back differs from registers 48 to 55
  NotVerified,  // the image could not be read back, so nothing was checked
};

// The message for an outcome other than Programmed.
std::string_view ProgramFailureText(ProgramOutcome outcome);

// Stores registers 48 to 51 as RegMirror holds them into EEPROM registers 0
// to 3 of the chip at ChipAddress, reads all registers and compares the
// whole image, 0 to 7, with 48 to 55. With power-down on (RegMirror[48]
// bit 9, not read from the chip) it is cleared first, and afterwards stored
// into the image and set again; these writes are repeated until
// acknowledged, a bounded number of times. Nothing more is written after a
// failure.
ProgramOutcome ProgramEeprom(link::InterfaceLink& link);

// Makes the chip take its stored configuration again: reads register 48
// (suspending power-down when it is on), reads EEPROM register 0 and writes
// it back, which makes registers 48 to 55 follow the image; ChipAddress
// follows the address stored there; reads all registers there and, when
// that succeeded, sets power-down again. A write's answer is not looked at.
// False when a read failed: when register 48 or EEPROM register 0 cannot be
// read, nothing more is written, so no register is written with a value that
// did not arrive.
bool ReadEepromConfiguration(link::InterfaceLink& link);

}  // namespace orvexa::chip
