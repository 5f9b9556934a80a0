// The calls on an open handle: link settings, the queues, reads and writes.

#include <algorithm>

#include "sim/SimDriver.h"

namespace orvexa::sim {

// Serves an open handle by passing each call through Begin, which counts it and yields either an
// error status or the link to the box. The setters store what they are given in the link's
// settings, of which Read consults the read timeout. Write hands bytes to the box, which works out
// and schedules its reply before Write returns; Read and WaitForQueue then alternate between
// asking the box what is available and sleeping in SleepUntilArrival. Asking also moves due
// replies into the ready queue and carries out a scheduled unplug, so it comes before the other
// checks in both loops.
FT_STATUS SimDriver::SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds) {
  OpenLink* link = nullptr;
  const FT_STATUS status = Begin(FtCall::SetLatencyTimer, handle, &link);
  if (status == FT_OK) {
    link->settings.latencyMs = milliseconds;
  }
  return status;
}

FT_STATUS SimDriver::SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) {
  OpenLink* link = nullptr;
  const FT_STATUS status = Begin(FtCall::SetBitMode, handle, &link);
  if (status == FT_OK) {
    link->settings.bitMask = mask;
    link->settings.bitMode = mode;
  }
  return status;
}

FT_STATUS SimDriver::SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                            std::uint8_t stopBits, std::uint8_t parity) {
  OpenLink* link = nullptr;
  const FT_STATUS status = Begin(FtCall::SetDataCharacteristics, handle, &link);
  if (status == FT_OK) {
    link->settings.wordLength = wordLength;
    link->settings.stopBits = stopBits;
    link->settings.parity = parity;
  }
  return status;
}

FT_STATUS SimDriver::SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) {
  OpenLink* link = nullptr;
  const FT_STATUS status = Begin(FtCall::SetBaudRate, handle, &link);
  if (status == FT_OK) {
    link->settings.baudRate = baudRate;
  }
  return status;
}

// A read timeout of 0 is a mode of its own in Read, not an immediate return.
FT_STATUS SimDriver::SetTimeouts(FT_HANDLE handle, std::uint32_t readMs, std::uint32_t writeMs) {
  OpenLink* link = nullptr;
  const FT_STATUS status = Begin(FtCall::SetTimeouts, handle, &link);
  if (status == FT_OK) {
    link->settings.readTimeoutMs = readMs;
    link->settings.writeTimeoutMs = writeMs;
  }
  return status;
}

FT_STATUS SimDriver::GetQueueStatus(FT_HANDLE handle, std::uint32_t* rxBytes) {
  OpenLink* link = nullptr;
  const FT_STATUS status = Begin(FtCall::GetQueueStatus, handle, &link);
  if (status != FT_OK) {
    return status;
  }
  if (rxBytes == nullptr) {
    return FT_INVALID_PARAMETER;
  }
  *rxBytes = static_cast<std::uint32_t>(link->box->Available());
  return FT_OK;
}

FT_STATUS SimDriver::Read(FT_HANDLE handle, void* buffer, std::uint32_t toRead,
                          std::uint32_t* bytesRead) {
  OpenLink* link = nullptr;
  const FT_STATUS status = Begin(FtCall::Read, handle, &link);
  if (status != FT_OK) {
    return status;
  }
  // Checked after Begin, so a bad call is still counted and a forced status or dead handle takes
  // precedence. A null buffer is accepted when nothing is asked for.
  if (bytesRead == nullptr || (buffer == nullptr && toRead > 0)) {
    return FT_INVALID_PARAMETER;
  }
  *bytesRead = 0;
  VirtualBox& box = *link->box;
  const std::uint32_t timeoutMs = link->settings.readTimeoutMs;
  const std::uint32_t start = clock_.TickCount();
  // The timeout covers the whole read and is not restarted by arriving bytes. With 8 bytes wanted,
  // a 50 ms timeout and only 3 bytes due after 1 ms, the loop wakes at 1, then at 50, and returns
  // FT_OK with 3 bytes.
  while (box.Available() < toRead) {
    // Must follow Available(), which may just have unplugged the box. That also empties its
    // queues, so the caller gets an error with a count of 0.
    if (!box.Plugged()) {
      return FT_IO_ERROR;
    }
    std::uint32_t nextTick = 0;
    if (timeoutMs == 0) {
      // The vendor's "for ever" would hang a test on a reply that never
      // comes, so it lasts only while bytes are still on their way.
      if (!box.NextArrival(&nextTick)) {
        break;
      }
      // The next event may be a scheduled unplug instead of bytes; the next pass then ends in
      // FT_IO_ERROR.
      SleepUntilArrival(box, nextTick);
    } else if (clock_.TickCount() - start >= timeoutMs) {
      break;
    } else {
      SleepUntilArrival(box, start + timeoutMs);
    }
  }
  *bytesRead = static_cast<std::uint32_t>(box.Take(static_cast<std::uint8_t*>(buffer), toRead));
  return FT_OK;
}

FT_STATUS SimDriver::Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                           std::uint32_t* bytesWritten) {
  OpenLink* link = nullptr;
  const FT_STATUS status = Begin(FtCall::Write, handle, &link);
  if (status != FT_OK) {
    return status;
  }
  if (bytesWritten == nullptr || (buffer == nullptr && toWrite > 0)) {
    return FT_INVALID_PARAMETER;
  }
  VirtualBox& box = *link->box;
  const int limit = box.Faults().shortWriteLimit;
  // A negative limit means none, so it is tested before the cast to unsigned. With a limit of 3, a
  // 5-byte write passes on 3 bytes and still returns FT_OK; callers must compare the count.
  const std::uint32_t written =
      limit < 0 ? toWrite : std::min(toWrite, static_cast<std::uint32_t>(limit));
  box.Receive(static_cast<const std::uint8_t*>(buffer), written);
  *bytesWritten = written;
  return FT_OK;
}

FT_STATUS SimDriver::Purge(FT_HANDLE handle, std::uint32_t mask) {
  OpenLink* link = nullptr;
  const FT_STATUS status = Begin(FtCall::Purge, handle, &link);
  if (status != FT_OK) {
    return status;
  }
  if (mask & FT_PURGE_RX) {
    // Also discards replies still on their way, so they do not turn up after the purge.
    link->box->PurgeReceiveQueue();
  }
  // Writes reach the box at once, so the transmit side never holds anything.
  return FT_OK;
}

FT_STATUS SimDriver::WaitForQueue(FT_HANDLE handle, std::uint32_t count, std::uint32_t timeoutMs,
                                  std::uint32_t* rxBytes) {
  OpenLink* link = nullptr;
  FT_STATUS status = Begin(FtCall::WaitForQueue, handle, &link);
  if (status != FT_OK) {
    return status;
  }
  if (rxBytes == nullptr) {
    return FT_INVALID_PARAMETER;
  }
  const std::uint32_t start = clock_.TickCount();
  for (;;) {
    *rxBytes = static_cast<std::uint32_t>(link->box->Available());
    // Running out of time is FT_OK too, so callers compare the count with what they wanted. The
    // queue is counted before the clock is checked, so bytes due exactly at the deadline are
    // included. The unsigned difference stays right when the tick count wraps.
    if (*rxBytes >= count || clock_.TickCount() - start >= timeoutMs) {
      return FT_OK;
    }
    SleepUntilArrival(*link->box, start + timeoutMs);
    // The box may have gone meanwhile.
    status = Lookup(handle, &link);
    // Lookup is used here instead of Begin, so one wait counts as one call however often it wakes.
    if (status != FT_OK) {
      return status;
    }
  }
}

void SimDriver::SleepUntilArrival(const VirtualBox& box, std::uint32_t deadline) {
  std::uint32_t wake = deadline;
  std::uint32_t arrival = 0;
  // The signed difference orders ticks across a wrap: arrival 0xFFFFFFFE against deadline 5 gives
  // -7, so the arrival comes first.
  if (box.NextArrival(&arrival) && static_cast<std::int32_t>(arrival - deadline) < 0) {
    wake = arrival;
  }
  // Signed: a moment already past sleeps the least.
  const auto left = static_cast<std::int32_t>(wake - clock_.TickCount());
  clock_.Sleep(left > 1 ? static_cast<std::uint32_t>(left) : 1);
}

}  // namespace orvexa::sim
