#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "ReplyReplacingDriver.h"
#include "link/USBtoOrvexa_Variables.h"

// Checks that hold for every operation on the link, whatever the box answers.
namespace orvexa::fuzz {

using Mirror = std::array<std::uint16_t, link::kRegisterCount>;

// The longest the link may spend from writing `request` to its next command
// or the end of its operation: the command's reply window, and for a
// register write its EEPROM pause. The request must be a command of the box.
std::uint32_t WindowMs(const std::vector<std::uint8_t>& request, std::uint32_t readTimeoutMs);

// No time passes before the first command, and no command outlasts its
// window.
void CheckWindows(const std::vector<Exchange>& exchanges, std::uint32_t start, std::uint32_t end,
                  std::uint32_t readTimeoutMs);

// A register value that waited whole in the queue after a read command:
// what the link could have taken as that register's value.
struct RegisterValue {
  std::size_t reg = 0;
  std::uint16_t value = 0;
};
std::vector<RegisterValue> DeliveredValues(const Exchange& exchange);

// The register and value of a register write command, if it is one.
std::optional<RegisterValue> WrittenValue(const Exchange& exchange);

// Every RegMirror word that changed holds a value that arrived whole for its
// register, or one that was written to it, during the operation.
void CheckMirrorChanges(const Mirror& before, const Mirror& after,
                        const std::vector<Exchange>& exchanges);

// Every register write carries, outside `ownBits` (the bits the operation
// sets), a value known for that register or its EEPROM counterpart before
// the write: one that arrived whole earlier in the operation and, when
// `mirrorCounts`, what RegMirror held before it.
void CheckWrittenValuesKnown(const Mirror& before, const std::vector<Exchange>& exchanges,
                             std::uint16_t ownBits, bool mirrorCounts);

}  // namespace orvexa::fuzz
