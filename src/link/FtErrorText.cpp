/*
 * Turns a driver status into the tail of an error message by indexing a fixed table, so the order
 * of the entries must follow the status numbers.
 */
#include "link/FtErrorText.h"

#include <array>

namespace orvexa::link {

namespace {

// Indexed by status; 8 and 9 begin without a dash, as the users know them.
constexpr std::array<const char*, 18> kTexts = {
    "",
    " - Invalid handle...",
    " - Device not found...",
    " - Device not opened...",
    " - General IO error...",
    " - Insufficient resources...",
    " - Invalid parameter...",
    " - Invalid baud rate...",
    " Device not opened for erase...",
    " Device not opened for write...",
    " - Failed to write...",
    " - EEPROM read failed...",
    " - EEPROM write failed...",
    " - EEPROM erase failed...",
    " - EEPROM not present...",
    " - EEPROM not programmed...",
    " - Invalid arguments...",
    " - Other error ...",
};

}  // namespace

std::string FtErrorText(FT_STATUS status) {
  // The table covers 0 to 17, with an empty text for 0; status 18 gives " - Unknown error (status
  // 18).".
  if (status < kTexts.size()) {
    return kTexts[status];
  }
  return " - Unknown error (status " + std::to_string(status) + ").";
}

}  // namespace orvexa::link
