#pragma once

// The interface box's byte format. Each command is one request; the box
// answers it with a reply of a fixed length (the bus scan: a list closed by
// an end byte; the supply switch: nothing), due within the command's reply
// window. The link speaks it; the bench, the command line's probe, the fuzz
// checks and the measurement programs read it. The virtual box answers it
// on its own, so that it stays a check on the link.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvexa::protocol {

// The command letters.
inline constexpr std::uint8_t kReadOutputs = 'V';  // the chip's four output registers
inline constexpr std::uint8_t kReadAll = 'W';      // every register of the chip
inline constexpr std::uint8_t kScanBus = 'X';      // the addresses that answer on the bus
inline constexpr std::uint8_t kRegister = 'Y';     // read or write one register
inline constexpr std::uint8_t kInterface = 'Z';    // the box itself, by sub-command

// The interface command's sub-commands.
inline constexpr std::uint8_t kSetParameters = 2;  // the box's two 4-bit parameters
inline constexpr std::uint8_t kSwitchSupply = 3;   // the chip supply on (255) or off (0)
inline constexpr std::uint8_t kQuerySupply = 4;    // the chip supply's state
inline constexpr std::uint8_t kSupplyOn = 255;
inline constexpr std::uint8_t kSupplyOff = 0;
inline constexpr std::uint8_t kMaxParameter = 15;

// The chip's registers: 0 to 31 are EEPROM cells, which take longer to
// write; 32 to 35 are its outputs.
inline constexpr std::size_t kRegisterCount = 56;
inline constexpr std::uint8_t kFirstRamRegister = 32;
inline constexpr std::size_t kFirstOutputRegister = 32;
inline constexpr std::size_t kOutputRegisterCount = 4;

// Reply lengths, in bytes. Values are words, high byte first.
inline constexpr std::uint32_t kAcknowledgeBytes = 1;  // register write: non-zero accepts
inline constexpr std::uint32_t kRegisterBytes = 2;
inline constexpr auto kOutputBytes = static_cast<std::uint32_t>(2 * kOutputRegisterCount);
inline constexpr auto kAllRegistersBytes = static_cast<std::uint32_t>(2 * kRegisterCount);
inline constexpr std::uint32_t kParametersBytes = 1;  // the parameters byte echoed
inline constexpr std::uint32_t kSupplyBytes = 1;      // non-zero: on
// The bus scan answers one byte per address found, then this end byte (or
// any byte from it up).
inline constexpr std::uint8_t kScanEnd = 0x80;

// Reply windows, in ms, from the request's sending. A register read waits
// for the driver's read time-out instead; the supply switch has no reply.
inline constexpr std::uint32_t kShortWindowMs = 20;  // outputs, parameters, supply query
inline constexpr std::uint32_t kWriteWindowMs = 2000;
inline constexpr std::uint32_t kReadAllWindowMs = 4000;
inline constexpr std::uint32_t kScanWindowMs = 1000;
// Before awaiting the answer to an EEPROM cell's write.
inline constexpr std::uint32_t kEepromWritePauseMs = 20;

// A chip's bus address goes over the wire doubled, its lowest bit telling a
// read (1) from a write or a command of no direction (0).
std::uint8_t WriteAddress(std::uint8_t address);
std::uint8_t ReadAddress(std::uint8_t address);
bool IsReadAddress(std::uint8_t addressByte);
std::uint8_t AddressOf(std::uint8_t addressByte);

using Bytes = std::vector<std::uint8_t>;

// The requests, whole.
Bytes ReadOutputsRequest(std::uint8_t address);
Bytes ReadAllRequest(std::uint8_t address);
Bytes ScanBusRequest();
Bytes WriteRegisterRequest(std::uint8_t address, std::uint8_t reg, std::uint16_t value);
Bytes ReadRegisterRequest(std::uint8_t address, std::uint8_t reg);
Bytes SwitchSupplyRequest(bool on);
Bytes QuerySupplyRequest();
// The two parameters as the box takes them, p in the high half; nullopt
// when one does not fit in 4 bits.
std::optional<std::uint8_t> ParametersByte(std::uint8_t p, std::uint8_t q);
Bytes SetParametersRequest(std::uint8_t parametersByte);

enum class Command {
  ReadOutputs,
  ReadAll,
  ScanBus,
  WriteRegister,
  ReadRegister,
  SetParameters,
  SwitchSupply,
  QuerySupply,
};

// A request taken apart. Fields a command does not have stay 0.
struct Request {
  Command command = Command::ScanBus;
  std::uint8_t address = 0;
  std::uint8_t reg = 0;
  std::uint16_t value = 0;
  std::uint8_t argument = 0;  // the parameters byte, or the supply switch's byte
};

// The request the bytes are, when they are one request of the box exactly
// as the link writes it: of its length, a read or a write address as the
// command needs, the supply switched only with 0 or 255.
std::optional<Request> DecodeRequest(std::span<const std::uint8_t> bytes);

// The length of the command's reply; nullopt for the bus scan, whose length
// its end byte tells, and 0 for the supply switch, which has no reply.
std::optional<std::uint32_t> ReplyBytes(Command command);

// The command's reply window; nullopt for a register read, which waits for
// the driver's read time-out, and 0 for the supply switch.
std::optional<std::uint32_t> ReplyWindowMs(Command command);

// The word at `index` of a reply, high byte first. The reply must hold it.
std::uint16_t ReplyWord(std::span<const std::uint8_t> reply, std::size_t index);

}  // namespace orvexa::protocol
