/*
 * Works out from a list of driver calls what is known of a box, and sets up a virtual box to
 * match. `KnownBoxFrom` gathers the calls into exchanges, each a write with the reads after it,
 * and hands each to `Learn` once the next write or the end of the list closes it. Later exchanges
 * replace what earlier ones told, so the calls must be in the order they were made. `AddKnownBox`
 * passes on only what is known and leaves the rest at the virtual box's own defaults.
 */
#include "capture/LastKnownBox.h"

#include <algorithm>
#include <cmath>

#include "sim/SimDriver.h"

namespace orvexa::capture {

namespace {

constexpr std::size_t kAddressRegister = 48;
constexpr std::size_t kAbsoluteRegister = 33;
constexpr std::size_t kMagnetRegister = 34;
constexpr std::size_t kTachoRegister = 35;
constexpr std::uint16_t kPositionMask = 0x0FFF;
constexpr std::uint16_t kTooClose = 1u << 13;
constexpr std::uint16_t kTooFar = 1u << 14;
constexpr std::uint32_t kLongestLatencyMs = 1000;
const char* const kUnnamedSerial = "REPLAY";

// A request and the bytes the program read after it, up to the next write.
struct Exchange {
  std::optional<protocol::Request> request;
  bool sentWhole = false;
  std::int64_t sentUs = 0;
  std::vector<std::uint8_t> reply;
  bool arrivalSeen = false;
};

// Stops at the end of the registers or of the reply, whichever comes first. A word needs both its
// bytes: five bytes store two words. Registers the reply does not reach keep what was known.
void StoreWords(LastKnownBox::Registers& registers, std::size_t first,
                std::span<const std::uint8_t> reply) {
  for (std::size_t i = 0; first + i < registers.size() && 2 * i + 1 < reply.size(); ++i) {
    registers[first + i] = protocol::ReplyWord(reply, i);
  }
}

// A chip whose address register was written answers at its new address
// from then on, with all that was known of it.
void MoveIfReaddressed(LastKnownBox& known, const protocol::Request& write) {
  // The low seven bits of the written value are the new address.
  const auto moved = static_cast<std::uint8_t>(write.value & 0x7F);
  if (write.reg != kAddressRegister || moved == write.address) {
    return;
  }
  // A copy, because the erase below destroys the entry. What was known of another chip at the new
  // address is replaced.
  LastKnownBox::Registers registers = known.chips[write.address];
  known.chips.erase(write.address);
  known.chips[moved] = registers;
}

// What an exchange that was answered in full tells.
void Learn(LastKnownBox& known, const Exchange& exchange) {
  if (!exchange.request || !exchange.sentWhole) {
    return;
  }
  const protocol::Request& request = *exchange.request;
  const std::vector<std::uint8_t>& reply = exchange.reply;
  const std::optional<std::uint32_t> length = protocol::ReplyBytes(request.command);
  // Commands without a fixed reply length pass this check; a scan is checked by its end byte
  // below.
  if (length && *length != reply.size()) {
    return;  // lost, cut short or with noise: nothing to trust
  }
  switch (request.command) {
    case protocol::Command::ReadOutputs:
      StoreWords(known.chips[request.address], protocol::kFirstOutputRegister, reply);
      break;
    case protocol::Command::ReadAll:
      StoreWords(known.chips[request.address], 0, reply);
      break;
    case protocol::Command::ReadRegister:
      StoreWords(known.chips[request.address], request.reg, reply);
      break;
    case protocol::Command::WriteRegister:
      // A first byte other than 0 is the acknowledgement; without it the register keeps its known
      // value. The bound on `reg` protects the array index.
      if (reply[0] != 0 && request.reg < protocol::kRegisterCount) {
        known.chips[request.address][request.reg] = request.value;
        MoveIfReaddressed(known, request);
      }
      break;
    case protocol::Command::ScanBus:
      // Without its end byte the scan was cut short, and its addresses are not used. The last byte
      // is the end mark itself, so the loop leaves it out.
      if (!reply.empty() && reply.back() >= protocol::kScanEnd) {
        for (std::size_t i = 0; i + 1 < reply.size(); ++i) {
          // Leaves a chip that is already known, with its registers, as it is.
          known.chips.try_emplace(reply[i]);
        }
      }
      break;
    case protocol::Command::SwitchSupply:
      known.supplyOn = request.argument != protocol::kSupplyOff;
      break;
    case protocol::Command::QuerySupply:
      known.supplyOn = reply[0] != 0;
      break;
    case protocol::Command::SetParameters:
      break;
  }
}

// Derives the magnet from output registers; a part whose register was never seen keeps the default
// of `MagnetState`.
void SetMagnet(sim::VirtualChip& chip, const LastKnownBox::Registers& registers) {
  sim::MagnetState magnet;
  if (registers[kAbsoluteRegister]) {
    // Half a count in, so that the chip's rounding down gives the count.
    const double counts = (*registers[kAbsoluteRegister] & kPositionMask) + 0.5;
    // A count of 1024 becomes 1024.5 / 4096 * 360, about 90.04 degrees.
    magnet.angleDegrees = counts / 4096.0 * 360.0;
  }
  if (registers[kMagnetRegister]) {
    const std::uint16_t status = *registers[kMagnetRegister];
    // Too far wins when both bits are set.
    magnet.distance = (status & kTooFar)     ? sim::MagnetDistance::TooFar
                      : (status & kTooClose) ? sim::MagnetDistance::TooClose
                                             : sim::MagnetDistance::InRange;
  }
  if (registers[kTachoRegister]) {
    // The gain is the top four bits: 0x3A00 gives 3.
    magnet.agcGain = (*registers[kTachoRegister] >> 12) & 0xF;
  }
  chip.SetMagnet(magnet);
}

}  // namespace

LastKnownBox KnownBoxFrom(std::span<const DriverCall> calls) {
  LastKnownBox known;
  if (const std::optional<CapturedBox> box = FirstOpenedBox(calls)) {
    known.serialNumber = box->serialNumber;
    known.description = box->description;
  }
  // Starts without a request, so reads ahead of the first write teach nothing.
  Exchange exchange;
  for (const DriverCall& call : calls) {
    if (call.status != FT_OK) {
      continue;
    }
    switch (call.kind) {
      case CallKind::Write:
        Learn(known, exchange);
        exchange = Exchange{protocol::DecodeRequest(call.bytes),
                            call.count == call.bytes.size(),
                            call.EndUs(),
                            {},
                            false};
        break;
      case CallKind::Read:
        // A reply may come in several reads; they are joined in order.
        exchange.reply.insert(exchange.reply.end(), call.bytes.begin(), call.bytes.end());
        break;
      case CallKind::WaitForQueue:
        // Only the first wait that got all it asked for is timed, since later ones would include
        // the program's own delays. Each new exchange overwrites the latency, so the last one
        // timed stands.
        if (exchange.request && !exchange.arrivalSeen && call.asked > 0 &&
            call.count >= call.asked) {
          exchange.arrivalSeen = true;
          // Rounded to the nearest millisecond: 2600 us gives 3100 / 1000, or 3. The clamp raises
          // anything shorter to 1.
          const std::int64_t ms = (call.EndUs() - exchange.sentUs + 500) / 1000;
          known.replyLatencyMs =
              static_cast<std::uint32_t>(std::clamp<std::int64_t>(ms, 1, kLongestLatencyMs));
        }
        break;
      default:
        break;
    }
  }
  // No write follows the last exchange to close it.
  Learn(known, exchange);
  return known;
}

sim::VirtualBox& AddKnownBox(sim::SimDriver& driver, const LastKnownBox& known) {
  const std::string serial = known.serialNumber.empty() ? kUnnamedSerial : known.serialNumber;
  sim::VirtualBox& box =
      known.description.empty() ? driver.AddBox(serial) : driver.AddBox(serial, known.description);
  if (known.replyLatencyMs) {
    box.SetReplyLatencyMs(*known.replyLatencyMs);
  }
  // A chip that answered was powered, whatever else the capture saw.
  bool answered = false;
  for (const auto& [address, registers] : known.chips) {
    // A chip known only from a scan has no register values and does not count here.
    answered = answered || std::any_of(registers.begin(), registers.end(),
                                       [](const auto& value) { return value.has_value(); });
  }
  // A supply state seen in the capture goes before the guess from the chips.
  box.SetSupply(known.supplyOn.value_or(answered));
  for (const auto& [address, registers] : known.chips) {
    sim::VirtualChip& chip = box.AddChip(address);
    for (std::size_t reg = 0; reg < registers.size(); ++reg) {
      if (registers[reg]) {
        chip.SetRegister(reg, *registers[reg]);
      }
    }
    SetMagnet(chip, registers);
  }
  return box;
}

}  // namespace orvexa::capture
