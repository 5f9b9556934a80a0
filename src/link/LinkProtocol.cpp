// The interface box's commands. Each is sent whole, then its reply is awaited
// within its window. Bytes that wait before a command is sent belong to no
// reply of it and are dropped first; a reply of the wrong length drops
// whatever waits in the queue and fails, since its bytes cannot be told from
// noise, so that nothing of it reaches RegMirror or the next command. Every
// exchange that awaits a reply is recorded in Replies as on time or failed.
#include "InterfaceLink.h"

namespace orvexa {

namespace {

constexpr std::uint8_t kReadOutputs = 'V';
constexpr std::uint8_t kReadAll = 'W';
constexpr std::uint8_t kScanBus = 'X';
constexpr std::uint8_t kRegister = 'Y';
constexpr std::uint8_t kInterface = 'Z';
constexpr std::uint8_t kSetParameters = 2;
constexpr std::uint8_t kSupply = 3;
constexpr std::uint8_t kQuerySupply = 4;

constexpr std::uint32_t kWriteWindowMs = 2000;
constexpr std::uint32_t kReadAllWindowMs = 4000;
constexpr std::uint32_t kShortWindowMs = 20;
constexpr std::uint32_t kScanWindowMs = 1000;
// Registers below this one are EEPROM cells, which take longer to write.
constexpr std::uint8_t kFirstRamRegister = 32;
constexpr std::uint32_t kEepromWritePauseMs = 20;
constexpr std::uint32_t kAllRegistersBytes = 2 * kRegisterCount;
constexpr std::uint32_t kOutputBytes = 8;
constexpr std::size_t kFirstOutputRegister = 32;

std::uint8_t WriteAddress(std::uint8_t address) {
  return static_cast<std::uint8_t>(address * 2);
}
std::uint8_t ReadAddress(std::uint8_t address) {
  return static_cast<std::uint8_t>(address * 2 + 1);
}

std::uint16_t WordAt(const std::vector<std::uint8_t>& buffer, std::size_t index) {
  return static_cast<std::uint16_t>(buffer[2 * index] << 8 | buffer[2 * index + 1]);
}

}  // namespace

bool InterfaceLink::WriteRegister(std::uint8_t address, std::uint8_t reg, std::uint16_t value) {
  if (state_.FTHandle == 0) {
    return false;
  }
  SendCommand({kRegister, WriteAddress(address), reg, static_cast<std::uint8_t>(value >> 8),
               static_cast<std::uint8_t>(value & 0xFF)});
  ExchangeOutcome outcome(state_.Replies);
  if (reg < kFirstRamRegister) {
    clock_.Sleep(kEepromWritePauseMs);
  }
  const ReplyWait wait = WaitForReply(1, kWriteWindowMs, clock_.TickCount());
  if (wait.pollFailed) {
    return false;
  }
  if (ReadQueued() == 1) {
    outcome.ReplyOnTime();  // a refusal (0) is an answer too
    return state_.RxBuffer[0] != 0;
  }
  PurgeRx();
  PurgeTx();
  return false;
}

std::optional<std::uint16_t> InterfaceLink::ReadRegister(std::uint8_t address, std::uint8_t reg) {
  if (state_.FTHandle == 0 || reg >= kRegisterCount) {
    return std::nullopt;
  }
  SendCommand({kRegister, ReadAddress(address), reg});
  ExchangeOutcome outcome(state_.Replies);
  if (RxRead(state_.FTHandle, 2) != 2) {
    PurgeRx();  // a late rest of the reply must not answer the next command
    return std::nullopt;
  }
  // More than the two bytes: they may be noise ahead of the value.
  if (PollRxQueue() != FT_OK) {
    return std::nullopt;
  }
  if (state_.RxQueueCount != 0) {
    PurgeRx();
    return std::nullopt;
  }
  outcome.ReplyOnTime();
  const std::uint16_t value = WordAt(state_.RxBuffer, 0);
  state_.RegMirror[reg] = value;
  return value;
}

bool InterfaceLink::ReadAllRegisters(std::uint8_t address) {
  if (state_.FTHandle == 0) {
    return false;
  }
  SendCommand({kReadAll, WriteAddress(address)});
  ExchangeOutcome outcome(state_.Replies);
  const ReplyWait wait = WaitForReply(kAllRegistersBytes, kReadAllWindowMs, clock_.TickCount());
  if (wait.pollFailed) {
    return false;
  }
  // Too few bytes, or too many, which may be noise ahead of the registers:
  // RegMirror keeps what it held.
  if (ReadQueued() != kAllRegistersBytes) {
    PurgeRx();
    return false;
  }
  for (std::size_t i = 0; i < kRegisterCount; ++i) {
    state_.RegMirror[i] = WordAt(state_.RxBuffer, i);
  }
  if (wait.elapsed > kReadAllWindowMs) {
    return false;
  }
  outcome.ReplyOnTime();
  return true;
}

bool InterfaceLink::ReadOutputs(std::uint8_t address) {
  if (state_.FTHandle == 0) {
    return false;
  }
  SendCommand({kReadOutputs, WriteAddress(address)});
  ExchangeOutcome outcome(state_.Replies);
  const ReplyWait wait = WaitForReply(kOutputBytes, kShortWindowMs, clock_.TickCount());
  if (wait.pollFailed) {
    return false;
  }
  if (state_.RxQueueCount != kOutputBytes) {
    PurgeRx();
    PurgeTx();
    return false;
  }
  if (RxRead(state_.FTHandle, kOutputBytes) != kOutputBytes) {
    PurgeRx();
    return false;  // RegMirror keeps what it held
  }
  for (std::size_t i = 0; i < 4; ++i) {
    state_.RegMirror[kFirstOutputRegister + i] = WordAt(state_.RxBuffer, i);
  }
  outcome.ReplyOnTime();
  return true;
}

bool InterfaceLink::ScanBus() {
  state_.FoundAddresses.clear();
  if (state_.FTHandle == 0) {
    return false;
  }
  SendCommand({kScanBus});
  ExchangeOutcome outcome(state_.Replies);
  const std::uint32_t start = clock_.TickCount();
  bool endSeen = false;
  for (;;) {
    if (PollRxQueue() != FT_OK) {
      return false;
    }
    const std::uint32_t read = ReadQueued();
    if (read != state_.RxQueueCount) {
      PurgeRx();
    }
    for (std::uint32_t i = 0; i < read; ++i) {
      const std::uint8_t byte = state_.RxBuffer[i];
      if (endSeen) {
        // The box sends nothing after the end byte: what came is no scan
        // reply, and none of its addresses can be trusted.
        PurgeRx();
        state_.FoundAddresses.clear();
        return false;
      }
      if (byte >= 0x80) {
        endSeen = true;
      } else {
        state_.FoundAddresses.push_back(byte);
      }
    }
    if (endSeen) {
      outcome.ReplyOnTime();  // an empty bus is an answer too
    }
    const std::uint32_t elapsed = clock_.TickCount() - start;
    if (endSeen || elapsed > kScanWindowMs) {
      break;
    }
    // Everything waiting was read: sleep until more comes.
    AwaitRxQueue(1, kScanWindowMs - elapsed + 1);
  }
  return endSeen && !state_.FoundAddresses.empty();
}

void InterfaceLink::SwitchSupply(bool on) {
  if (state_.FTHandle == 0) {
    return;
  }
  SendCommand({kInterface, kSupply, static_cast<std::uint8_t>(on ? 255 : 0)});
  state_.ChipPowered = QueryPower();
}

void InterfaceLink::PowerOn() {
  SwitchSupply(true);
}

void InterfaceLink::PowerOff() {
  SwitchSupply(false);
}

bool InterfaceLink::SetInterfaceParameters(std::uint8_t p, std::uint8_t q) {
  if (state_.FTHandle == 0) {
    return false;
  }
  if (p > 15 || q > 15) {
    dialogs_.ShowError("Parameters are not OK");
    return false;
  }
  const auto parameters = static_cast<std::uint8_t>(p * 16 + q);
  SendCommand({kInterface, kSetParameters, parameters});
  ExchangeOutcome outcome(state_.Replies);
  const ReplyWait wait = WaitForReply(1, kShortWindowMs, clock_.TickCount());
  if (wait.pollFailed) {
    return false;
  }
  if (state_.RxQueueCount != 1) {
    PurgeRx();
    return false;
  }
  if (RxRead(state_.FTHandle, 1) != 1) {
    PurgeRx();
    return false;
  }
  outcome.ReplyOnTime();
  return state_.RxBuffer[0] == parameters;
}

bool InterfaceLink::QueryPower() {
  return QuerySupply().value_or(false);
}

std::optional<bool> InterfaceLink::QuerySupply() {
  if (state_.FTHandle == 0) {
    return std::nullopt;
  }
  if (PollRxQueue() != FT_OK) {
    return std::nullopt;
  }
  if (state_.RxQueueCount != 0) {
    PurgeRx();
  }
  SendCommand({kInterface, kQuerySupply, 0});
  ExchangeOutcome outcome(state_.Replies);
  const ReplyWait wait = WaitForReply(1, kShortWindowMs, clock_.TickCount());
  if (wait.pollFailed) {
    return std::nullopt;
  }
  // More than one byte may be noise ahead of the answer.
  if (ReadQueued() != 1) {
    PurgeRx();
    return std::nullopt;
  }
  if (wait.elapsed > kShortWindowMs) {
    return std::nullopt;
  }
  outcome.ReplyOnTime();
  return state_.RxBuffer[0] != 0;
}

}  // namespace orvexa
