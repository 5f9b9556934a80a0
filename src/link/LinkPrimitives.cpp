// The link primitives under the command protocol: queue poll, liveness probe,
// purges, time-outs, error reports and the two buffers.
#include <algorithm>

#include "link/FtErrorText.h"
#include "link/InterfaceLink.h"

namespace orvexa::link {

FT_STATUS InterfaceLink::PollRxQueue() {
  if (state_.FTHandle == 0) {
    return FT_INVALID_HANDLE;
  }
  return driver_.GetQueueStatus(state_.FTHandle, &state_.RxQueueCount);
}

bool InterfaceLink::LinkAlive() {
  if (state_.FTHandle == 0) {
    return false;
  }
  std::uint32_t read = 0;
  if (driver_.Read(state_.FTHandle, state_.RxBuffer.data(), 0, &read) == FT_OK) {
    return true;
  }
  // The device is gone: release the handle so the driver can reopen it later.
  ForgetHandle(state_.FTHandle);
  state_.FTHandle = 0;
  return false;
}

FT_STATUS InterfaceLink::PurgeRx() {
  if (state_.FTHandle == 0) {
    return FT_INVALID_HANDLE;
  }
  return driver_.Purge(state_.FTHandle, FT_PURGE_RX);
}

FT_STATUS InterfaceLink::PurgeTx() {
  if (state_.FTHandle == 0) {
    return FT_INVALID_HANDLE;
  }
  const FT_STATUS status = driver_.Purge(state_.FTHandle, FT_PURGE_TX);
  state_.TxCount = 0;
  return status;
}

FT_STATUS InterfaceLink::SetLinkTimeouts(std::uint32_t readMs, std::uint32_t writeMs) {
  if (state_.FTHandle == 0) {
    return FT_INVALID_HANDLE;
  }
  const FT_STATUS status = driver_.SetTimeouts(state_.FTHandle, readMs, writeMs);
  if (status != FT_OK) {
    ReportFTError("FT_SetTimeouts", status);
  }
  return status;
}

void InterfaceLink::ReportFTError(const std::string& context, FT_STATUS status) {
  if (status == FT_OK) {
    return;
  }
  dialogs_.ShowError(context + FtErrorText(status));
}

void InterfaceLink::TxAppend(std::uint8_t byte) {
  if (state_.TxCount < 0 || static_cast<std::size_t>(state_.TxCount) >= state_.TxBuffer.size()) {
    return;  // a full buffer takes no more; the command then fails on its reply
  }
  state_.TxBuffer[static_cast<std::size_t>(state_.TxCount)] = byte;
  ++state_.TxCount;
}

void InterfaceLink::TxSend(FT_HANDLE handle, std::uint32_t count) {
  count = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(state_.TxBuffer.size()));
  std::uint32_t written = 0;
  const FT_STATUS status = driver_.Write(handle, state_.TxBuffer.data(), count, &written);
  written = std::min(written, count);
  state_.TxCount -= static_cast<std::int32_t>(written);
  if (status != FT_OK || written < count) {
    // Part of a command must never be left to prefix the next one.
    PurgeTx();
  }
}

std::uint32_t InterfaceLink::RxRead(FT_HANDLE handle, std::uint32_t count) {
  count = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(state_.RxBuffer.size()));
  std::uint32_t read = 0;
  const FT_STATUS status = driver_.Read(handle, state_.RxBuffer.data(), count, &read);
  if (status != FT_OK) {
    ReportFTError("FT_Read", status);
  }
  return std::min(read, count);
}

void InterfaceLink::SendCommand(const std::vector<std::uint8_t>& bytes) {
  // Bytes left from an earlier exchange would be taken for this command's
  // reply. A failing poll is left to the reply wait, which notices it.
  if (PollRxQueue() == FT_OK && state_.RxQueueCount != 0) {
    PurgeRx();
  }
  for (const std::uint8_t byte : bytes) {
    TxAppend(byte);
  }
  TxSend(state_.FTHandle, static_cast<std::uint32_t>(bytes.size()));
}

FT_STATUS InterfaceLink::AwaitRxQueue(std::uint32_t count, std::uint32_t timeoutMs) {
  if (state_.FTHandle == 0) {
    return FT_INVALID_HANDLE;
  }
  return driver_.WaitForQueue(state_.FTHandle, count, timeoutMs, &state_.RxQueueCount);
}

InterfaceLink::ReplyWait InterfaceLink::WaitForReply(std::uint32_t count, std::uint32_t limitMs,
                                                     std::uint32_t start) {
  ReplyWait wait;
  for (;;) {
    // Each poll of the queue sleeps until the reply is there or the window
    // has just closed (the limit is inclusive), so the reply is seen the
    // moment it arrives and the wait costs no wake-ups of its own.
    const std::uint32_t before = clock_.TickCount() - start;
    const std::uint32_t left = before > limitMs ? 0 : limitMs - before + 1;
    if (AwaitRxQueue(count, left) != FT_OK) {
      wait.pollFailed = true;
      return wait;
    }
    // Unsigned arithmetic: a wrap of the tick count does no harm.
    wait.elapsed = clock_.TickCount() - start;
    if (state_.RxQueueCount >= count) {
      wait.arrived = true;
      return wait;
    }
    if (wait.elapsed > limitMs) {
      return wait;
    }
  }
}

std::uint32_t InterfaceLink::ReadQueued() {
  return RxRead(state_.FTHandle, state_.RxQueueCount);
}

}  // namespace orvexa::link
