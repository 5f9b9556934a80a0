#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "capture/DriverCall.h"
#include "protocol/BoxProtocol.h"

namespace orvexa::sim {
class SimDriver;
class VirtualBox;
}  // namespace orvexa::sim

namespace orvexa::capture {

// What a stretch of a capture tells of the box and its chips: the box's
// identity, the chips' registers as the replies last gave them (all
// registers, single registers read, writes the chip acknowledged, the
// outputs), the chips found on the bus, the supply, and how long the box
// took to answer.
struct LastKnownBox {
  using Registers = std::array<std::optional<std::uint16_t>, protocol::kRegisterCount>;

  std::string serialNumber;
  std::string description;
  std::map<std::uint8_t, Registers> chips;  // by bus address
  std::optional<bool> supplyOn;
  std::optional<std::uint32_t> replyLatencyMs;
};

LastKnownBox KnownBoxFrom(std::span<const DriverCall> calls);

// A virtual box set up as the capture last knew it, added to the driver:
// its supply, each chip with its registers and its magnet where the outputs
// put it (standing still). A capture that never read a register gives a
// chip whose registers are the virtual chip's own.
sim::VirtualBox& AddKnownBox(sim::SimDriver& driver, const LastKnownBox& known);

}  // namespace orvexa::capture
