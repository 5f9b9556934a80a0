// The interface box's commands. Each is sent whole, then its reply is awaited
// within its window. Bytes that wait before a command is sent belong to no
// reply of it and are dropped first; a reply of the wrong length drops
// whatever waits in the queue and fails, since its bytes cannot be told from
// noise, so that nothing of it reaches RegMirror or the next command. Every
// exchange that awaits a reply is recorded in Replies as on time or failed.
#include "link/InterfaceLink.h"
#include "protocol/BoxProtocol.h"

namespace orvexa::link {

bool InterfaceLink::WriteRegister(std::uint8_t address, std::uint8_t reg, std::uint16_t value) {
  if (state_.FTHandle == 0) {
    return false;
  }
  SendCommand(protocol::WriteRegisterRequest(address, reg, value));
  ExchangeOutcome outcome(state_.Replies);
  if (reg < protocol::kFirstRamRegister) {
    clock_.Sleep(protocol::kEepromWritePauseMs);
  }
  const ReplyWait wait =
      WaitForReply(protocol::kAcknowledgeBytes, protocol::kWriteWindowMs, clock_.TickCount());
  if (wait.pollFailed) {
    return false;
  }
  if (ReadQueued() == protocol::kAcknowledgeBytes) {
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
  SendCommand(protocol::ReadRegisterRequest(address, reg));
  ExchangeOutcome outcome(state_.Replies);
  if (RxRead(state_.FTHandle, protocol::kRegisterBytes) != protocol::kRegisterBytes) {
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
  const std::uint16_t value = protocol::ReplyWord(state_.RxBuffer, 0);
  state_.RegMirror[reg] = value;
  return value;
}

bool InterfaceLink::ReadAllRegisters(std::uint8_t address) {
  if (state_.FTHandle == 0) {
    return false;
  }
  SendCommand(protocol::ReadAllRequest(address));
  ExchangeOutcome outcome(state_.Replies);
  const ReplyWait wait =
      WaitForReply(protocol::kAllRegistersBytes, protocol::kReadAllWindowMs, clock_.TickCount());
  if (wait.pollFailed) {
    return false;
  }
  // Too few bytes, or too many, which may be noise ahead of the registers:
  // RegMirror keeps what it held.
  if (ReadQueued() != protocol::kAllRegistersBytes) {
    PurgeRx();
    return false;
  }
  for (std::size_t i = 0; i < kRegisterCount; ++i) {
    state_.RegMirror[i] = protocol::ReplyWord(state_.RxBuffer, i);
  }
  if (wait.elapsed > protocol::kReadAllWindowMs) {
    return false;
  }
  outcome.ReplyOnTime();
  return true;
}

bool InterfaceLink::ReadOutputs(std::uint8_t address) {
  if (state_.FTHandle == 0) {
    return false;
  }
  SendCommand(protocol::ReadOutputsRequest(address));
  ExchangeOutcome outcome(state_.Replies);
  const ReplyWait wait =
      WaitForReply(protocol::kOutputBytes, protocol::kShortWindowMs, clock_.TickCount());
  if (wait.pollFailed) {
    return false;
  }
  if (state_.RxQueueCount != protocol::kOutputBytes) {
    PurgeRx();
    PurgeTx();
    return false;
  }
  if (RxRead(state_.FTHandle, protocol::kOutputBytes) != protocol::kOutputBytes) {
    PurgeRx();
    return false;  // RegMirror keeps what it held
  }
  for (std::size_t i = 0; i < protocol::kOutputRegisterCount; ++i) {
    state_.RegMirror[protocol::kFirstOutputRegister + i] = protocol::ReplyWord(state_.RxBuffer, i);
  }
  outcome.ReplyOnTime();
  return true;
}

bool InterfaceLink::ScanBus() {
  state_.FoundAddresses.clear();
  if (state_.FTHandle == 0) {
    return false;
  }
  SendCommand(protocol::ScanBusRequest());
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
      if (byte >= protocol::kScanEnd) {
        endSeen = true;
      } else {
        state_.FoundAddresses.push_back(byte);
      }
    }
    if (endSeen) {
      outcome.ReplyOnTime();  // an empty bus is an answer too
    }
    const std::uint32_t elapsed = clock_.TickCount() - start;
    if (endSeen || elapsed > protocol::kScanWindowMs) {
      break;
    }
    // Everything waiting was read: sleep until more comes.
    AwaitRxQueue(1, protocol::kScanWindowMs - elapsed + 1);
  }
  return endSeen && !state_.FoundAddresses.empty();
}

void InterfaceLink::SwitchSupply(bool on) {
  if (state_.FTHandle == 0) {
    return;
  }
  SendCommand(protocol::SwitchSupplyRequest(on));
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
  const std::optional<std::uint8_t> parameters = protocol::ParametersByte(p, q);
  if (!parameters) {
    dialogs_.ShowError("Parameters are not OK");
    return false;
  }
  SendCommand(protocol::SetParametersRequest(*parameters));
  ExchangeOutcome outcome(state_.Replies);
  const ReplyWait wait =
      WaitForReply(protocol::kParametersBytes, protocol::kShortWindowMs, clock_.TickCount());
  if (wait.pollFailed) {
    return false;
  }
  if (state_.RxQueueCount != protocol::kParametersBytes) {
    PurgeRx();
    return false;
  }
  if (RxRead(state_.FTHandle, protocol::kParametersBytes) != protocol::kParametersBytes) {
    PurgeRx();
    return false;
  }
  outcome.ReplyOnTime();
  return state_.RxBuffer[0] == *parameters;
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
  SendCommand(protocol::QuerySupplyRequest());
  ExchangeOutcome outcome(state_.Replies);
  const ReplyWait wait =
      WaitForReply(protocol::kSupplyBytes, protocol::kShortWindowMs, clock_.TickCount());
  if (wait.pollFailed) {
    return std::nullopt;
  }
  // More than one byte may be noise ahead of the answer.
  if (ReadQueued() != protocol::kSupplyBytes) {
    PurgeRx();
    return std::nullopt;
  }
  if (wait.elapsed > protocol::kShortWindowMs) {
    return std::nullopt;
  }
  outcome.ReplyOnTime();
  return state_.RxBuffer[0] != 0;
}

}  // namespace orvexa::link
