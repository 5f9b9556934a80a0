#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "chip/ConfigurationFile.h"
#include "link/USBtoOrvexa_Variables.h"

// What writing a configuration changes in the chip, told the way the main
// window shows the configuration, so that a user can judge it before the
// write: the window's question before LOAD and the command line's
// production programming tell the same list.
namespace orvexa::chip {

// Registers 48 to 55.
using ConfigurationRegisters = std::array<std::uint16_t, kConfigurationWords>;

// One thing that changes: a field named by its control's caption with the
// items its control shows ("Resolution: 4096 → 512"), the bus address and
// the zero position as numbers, and bits no control shows as hexadecimal
// ("Register 48 bits 12, 13: 0x0000 → 0x3000", "Register 52: 0x1111 →
// 0x2222").
struct ConfigurationChange {
  std::string name;
  std::string from;
  std::string to;

  std::string Text() const;
  bool operator==(const ConfigurationChange&) const = default;
};

// The changes from `before` to `after`, in register order: register 48
// (bus address, then its fields), 49 (zero position, then its fields), 50,
// 51 and 52 to 55; in each of 48, 49 and 51 the bits that no change above
// names come last. Empty when the two are equal.
std::vector<ConfigurationChange> ConfigurationChanges(const ConfigurationRegisters& before,
                                                      const ConfigurationRegisters& after);

// Registers 48 to 55 as RegMirror holds them.
ConfigurationRegisters ConfigurationInMirror(const link::SharedState& state);

// `registers` with its first ones replaced by a file's words, as loading
// that file leaves them.
ConfigurationRegisters WithFileWords(ConfigurationRegisters registers,
                                     const std::vector<std::uint16_t>& words);

}  // namespace orvexa::chip
