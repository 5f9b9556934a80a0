#pragma once

#include <optional>

#include "cli/ProgramCheck.h"
#include "link/InterfaceLink.h"

namespace orvexa::cli {

// What the chip holds: registers 48 to 55 and EEPROM 0 to 7.
struct ChipWords {
  ConfigurationWords registers{};
  ConfigurationWords eeprom{};
};

// RegMirror[first] to RegMirror[first + 7].
ConfigurationWords WordsAt(const link::SharedState& state, std::size_t first);

// Reads every register of the chip at ChipAddress (with its power-down mode
// suspended meanwhile, as any whole read) and then register 48 alone, as
// the chip holds it once the power-down mode is set again; nothing when a
// read failed.
std::optional<ChipWords> ReadBackConfiguration(link::InterfaceLink& link);

}  // namespace orvexa::cli
