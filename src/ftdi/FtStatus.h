#pragma once

#include <cstdint>

// The driver interface's own names (FT_STATUS and the FT_ codes) stay in
// orvexa rather than orvexa::ftdi: they are spelled as the vendor's interface
// spells them, and every layer that talks to a driver reads them unqualified
// as that interface's vocabulary.
namespace orvexa {

// Status codes of the D2XX-shaped driver calls. Values above FT_OTHER_ERROR
// are passed through unchanged from whatever backend produced them.
using FT_STATUS = std::uint32_t;

enum FtStatusCode : FT_STATUS {
  FT_OK = 0,
  FT_INVALID_HANDLE = 1,
  FT_DEVICE_NOT_FOUND = 2,
  FT_DEVICE_NOT_OPENED = 3,
  FT_IO_ERROR = 4,
  FT_INSUFFICIENT_RESOURCES = 5,
  FT_INVALID_PARAMETER = 6,
  FT_INVALID_BAUD_RATE = 7,
  FT_DEVICE_NOT_OPENED_FOR_ERASE = 8,
  FT_DEVICE_NOT_OPENED_FOR_WRITE = 9,
  FT_FAILED_TO_WRITE_DEVICE = 10,
  FT_EEPROM_READ_FAILED = 11,
  FT_EEPROM_WRITE_FAILED = 12,
  FT_EEPROM_ERASE_FAILED = 13,
  FT_EEPROM_NOT_PRESENT = 14,
  FT_EEPROM_NOT_PROGRAMMED = 15,
  FT_INVALID_ARGS = 16,
  FT_OTHER_ERROR = 17,
};

// Not one of the vendor's codes: the device is there but this user may not
// open it (on Linux: no udev rule gives access to its USB device file).
inline constexpr FT_STATUS FT_NO_ACCESS_RIGHTS = 0x4F580001;

// Flag of FT_OpenEx: the argument is a serial number.
inline constexpr std::uint32_t FT_OPEN_BY_SERIAL_NUMBER = 1;

// Masks of FT_Purge.
inline constexpr std::uint32_t FT_PURGE_RX = 1;
inline constexpr std::uint32_t FT_PURGE_TX = 2;

// Codes of FT_SetDataCharacteristics.
inline constexpr std::uint8_t FT_BITS_8 = 8;
inline constexpr std::uint8_t FT_STOP_BITS_2 = 2;
inline constexpr std::uint8_t FT_PARITY_NONE = 0;

}  // namespace orvexa
