/*
 * Measures reply times by wrapping the forwarded driver calls. A successful write names the
 * command and starts its clock; the first wait or read that then has all the bytes it asked for
 * stops it. The pending command is the shared state: emptied when a time is stored, it makes the
 * read that follows a satisfied wait add no second time.
 */
#include "ReplyTimingDriver.h"

#include "protocol/BoxProtocol.h"

namespace orvexa::perf {

FT_STATUS ReplyTimingDriver::Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                                   std::uint32_t* bytesWritten) {
  const FT_STATUS status = ftdi::ForwardingDriver::Write(handle, buffer, toWrite, bytesWritten);
  sent_ = Steady::now();
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  // A command still unanswered is dropped here, so a late reply can't be booked under the wrong
  // name, and a failed write leaves nothing awaited.
  awaited_.clear();
  if (status == FT_OK && toWrite > 0) {
    awaited_ = std::string(1, static_cast<char>(bytes[0]));
    if (bytes[0] == protocol::kInterface && toWrite > 1) {
      // Its sub-commands are commands of their own.
      awaited_ += std::to_string(bytes[1]);
    }
  }
  return status;
}

FT_STATUS ReplyTimingDriver::WaitForQueue(FT_HANDLE handle, std::uint32_t count,
                                          std::uint32_t timeoutMs, std::uint32_t* rxBytes) {
  const FT_STATUS status = ftdi::ForwardingDriver::WaitForQueue(handle, count, timeoutMs, rxBytes);
  if (status == FT_OK && *rxBytes >= count) {
    Arrived();
  }
  return status;
}

FT_STATUS ReplyTimingDriver::Read(FT_HANDLE handle, void* buffer, std::uint32_t toRead,
                                  std::uint32_t* bytesRead) {
  const FT_STATUS status = ftdi::ForwardingDriver::Read(handle, buffer, toRead, bytesRead);
  // A register read waits in the read itself.
  if (status == FT_OK && toRead > 0 && *bytesRead == toRead) {
    Arrived();
  }
  return status;
}

void ReplyTimingDriver::Arrived() {
  if (awaited_.empty()) {
    return;
  }
  replyTimes_[awaited_].push_back(
      std::chrono::duration<double, std::milli>(Steady::now() - sent_).count());
  awaited_.clear();
}

}  // namespace orvexa::perf
