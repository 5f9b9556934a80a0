#pragma once

#include <cstdint>

// Registers and bits of the chip as the program uses them. The radio-group
// fields are in ConfigFields.h; these are the rest.
namespace orvexa::chip {

// Configuration registers.
inline constexpr std::uint8_t kRegConfig0 = 48;  // bus address, REG35, PDEE, PDTR, AGCdis, PDint
inline constexpr std::uint8_t kRegConfig1 = 49;  // zero position, SIGN, MONAGC, BufSel, ABRiDis
inline constexpr std::uint8_t kRegConfig3 = 51;  // ACC, UVW, STH, SSI, DAC, DACT

// The two numeric fields.
inline constexpr std::uint16_t kAddressMask = 0x007F;       // register 48 bits 0 to 6
inline constexpr std::uint16_t kZeroPositionMask = 0x0FFF;  // register 49 bits 0 to 11
inline constexpr int kMaxAddress = 127;
inline constexpr int kMaxZeroPosition = 4095;

// PDEE, the autonomous power-down enable, register 48 bit 9.
inline constexpr std::uint16_t kPowerDownBit = 0x0200;

// The EEPROM image: EEPROM register k holds the stored value of register 48 + k.
inline constexpr std::uint8_t kEepromConfig0 = 0;

// Output registers and their bits.
inline constexpr std::uint8_t kRegRelativePosition = 32;
inline constexpr std::uint8_t kRegAbsolutePosition = 33;
inline constexpr std::uint8_t kRegMagnetStatus = 34;
inline constexpr std::uint8_t kRegTacho = 35;

inline constexpr std::uint16_t kPositionMask = 0x0FFF;        // registers 32 and 33 bits 0 to 11
inline constexpr std::uint16_t kPositionWarningBit = 0x8000;  // registers 32 and 33 bit 15
inline constexpr std::uint16_t kMagnetTooCloseBit = 0x2000;   // register 34 bit 13
inline constexpr std::uint16_t kMagnetTooFarBit = 0x4000;     // register 34 bit 14
inline constexpr std::uint16_t kTachoMask = 0x03FF;           // register 35 bits 0 to 9
inline constexpr std::uint16_t kTachoWarningBit = 0x0400;     // register 35 bit 10
inline constexpr int kAgcGainShift = 12;                      // register 35 bits 12 to 15

inline constexpr int kPositionSteps = 4096;  // full 12-bit revolution
inline constexpr int kTachoSteps = 1024;     // full tacho scale

}  // namespace orvexa::chip
