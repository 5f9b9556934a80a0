/*
 * Builds the box's requests as byte vectors, takes such bytes apart again, and tells for each
 * command how long its reply is and how long to wait for it. The request functions put the command
 * letter first and encode a chip's address through WriteAddress or ReadAddress; DecodeRequest
 * undoes this with IsReadAddress and AddressOf. The functions keep no state, so they can be called
 * in any order.
 */
#include "protocol/BoxProtocol.h"

namespace orvexa::protocol {

std::uint8_t WriteAddress(std::uint8_t address) {
  // Address 5 goes out as 10. Only 0 to 127 survive the doubling: 128 would become 256, which the
  // cast cuts to 0.
  return static_cast<std::uint8_t>(address * 2);
}

std::uint8_t ReadAddress(std::uint8_t address) {
  return static_cast<std::uint8_t>(address * 2 + 1);
}

bool IsReadAddress(std::uint8_t addressByte) {
  return (addressByte & 1) != 0;
}

std::uint8_t AddressOf(std::uint8_t addressByte) {
  return static_cast<std::uint8_t>(addressByte >> 1);
}

Bytes ReadOutputsRequest(std::uint8_t address) {
  return {kReadOutputs, WriteAddress(address)};
}

Bytes ReadAllRequest(std::uint8_t address) {
  return {kReadAll, WriteAddress(address)};
}

Bytes ScanBusRequest() {
  return {kScanBus};
}

Bytes WriteRegisterRequest(std::uint8_t address, std::uint8_t reg, std::uint16_t value) {
  // High byte first, the order ReplyWord reads: 0x1234 goes out as 0x12, 0x34.
  return {kRegister, WriteAddress(address), reg, static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value & 0xFF)};
}

Bytes ReadRegisterRequest(std::uint8_t address, std::uint8_t reg) {
  return {kRegister, ReadAddress(address), reg};
}

Bytes SwitchSupplyRequest(bool on) {
  return {kInterface, kSwitchSupply, on ? kSupplyOn : kSupplyOff};
}

Bytes QuerySupplyRequest() {
  return {kInterface, kQuerySupply, 0};
}

std::optional<std::uint8_t> ParametersByte(std::uint8_t p, std::uint8_t q) {
  if (p > kMaxParameter || q > kMaxParameter) {
    return std::nullopt;
  }
  // p = 3 and q = 10 give 58, which is 0x3A. The range check above keeps q from spilling into p's
  // half.
  return static_cast<std::uint8_t>(p * 16 + q);
}

Bytes SetParametersRequest(std::uint8_t parametersByte) {
  return {kInterface, kSetParameters, parametersByte};
}

std::optional<Request> DecodeRequest(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) {
    return std::nullopt;
  }
  const std::size_t size = bytes.size();
  // The size is tested first because a bus scan is a single byte and has no bytes[1] to read.
  const bool readAddress = size > 1 && IsReadAddress(bytes[1]);
  const std::uint8_t address = size > 1 ? AddressOf(bytes[1]) : 0;
  switch (bytes[0]) {
    case kReadOutputs:
    case kReadAll:
      if (size != 2 || readAddress) {
        return std::nullopt;
      }
      return Request{.command = bytes[0] == kReadOutputs ? Command::ReadOutputs : Command::ReadAll,
                     .address = address};
    case kScanBus:
      if (size != 1) {
        return std::nullopt;
      }
      return Request{.command = Command::ScanBus};
    case kRegister:
      // Length and direction bit must agree: three bytes with a write address, or five with a read
      // address, are rejected.
      if (size == 3 && readAddress) {
        return Request{.command = Command::ReadRegister, .address = address, .reg = bytes[2]};
      }
      // The value begins at byte 3, so word 0 of the subspan joins bytes 3 and 4; the size check
      // guarantees that both exist.
      if (size == 5 && !readAddress) {
        return Request{.command = Command::WriteRegister,
                       .address = address,
                       .reg = bytes[2],
                       .value = ReplyWord(bytes.subspan(3), 0)};
      }
      return std::nullopt;
    case kInterface:
      if (size != 3) {
        return std::nullopt;
      }
      switch (bytes[1]) {
        // Each byte value is a valid pair of 4-bit parameters, so there is nothing to reject here.
        case kSetParameters:
          return Request{.command = Command::SetParameters, .argument = bytes[2]};
        case kQuerySupply:
          return Request{.command = Command::QuerySupply};
        case kSwitchSupply:
          if (bytes[2] != kSupplyOn && bytes[2] != kSupplyOff) {
            return std::nullopt;
          }
          return Request{.command = Command::SwitchSupply, .argument = bytes[2]};
        default:
          return std::nullopt;
      }
    default:
      return std::nullopt;
  }
}

std::optional<std::uint32_t> ReplyBytes(Command command) {
  switch (command) {
    case Command::ReadOutputs:
      return kOutputBytes;
    case Command::ReadAll:
      return kAllRegistersBytes;
    case Command::ScanBus:
      return std::nullopt;
    case Command::WriteRegister:
      return kAcknowledgeBytes;
    case Command::ReadRegister:
      return kRegisterBytes;
    case Command::SetParameters:
      return kParametersBytes;
    case Command::SwitchSupply:
      // An empty reply is a known length, unlike nullopt, so callers must test for a value and not
      // just for non-zero.
      return 0;
    case Command::QuerySupply:
      return kSupplyBytes;
  }
  // Reached only by a value outside the enumeration. With no default case, a compiler can warn
  // when a new command is left out of the switch.
  return std::nullopt;
}

std::optional<std::uint32_t> ReplyWindowMs(Command command) {
  switch (command) {
    case Command::ReadOutputs:
    case Command::SetParameters:
    case Command::QuerySupply:
      return kShortWindowMs;
    case Command::ReadAll:
      return kReadAllWindowMs;
    case Command::ScanBus:
      return kScanWindowMs;
    case Command::WriteRegister:
      return kWriteWindowMs;
    case Command::ReadRegister:
      return std::nullopt;
    case Command::SwitchSupply:
      return 0;
  }
  return std::nullopt;
}

std::uint16_t ReplyWord(std::span<const std::uint8_t> reply, std::size_t index) {
  // Index 1 joins bytes 2 and 3. There is no bounds check, so the reply must have at least 2 *
  // index + 2 bytes.
  return static_cast<std::uint16_t>(reply[2 * index] << 8 | reply[2 * index + 1]);
}

}  // namespace orvexa::protocol
