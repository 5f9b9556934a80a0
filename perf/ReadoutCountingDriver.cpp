/*
 * Pairs the program's output requests with their answers by watching the calls it forwards. Write
 * stamps a request once the inner call returns and raises a flag; the next Read that asks for
 * bytes lowers it and counts a complete answer. The flag follows the calls even while counting is
 * off.
 */
#include "ReadoutCountingDriver.h"

#include "protocol/BoxProtocol.h"

namespace orvexa::perf {

void ReadoutCountingDriver::StartCounting() {
  requests_.clear();
  requests_.reserve(4096);
  answered_ = 0;
  awaitingOutputs_ = false;
  counting_ = true;
}

FT_STATUS ReadoutCountingDriver::Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                                       std::uint32_t* bytesWritten) {
  const FT_STATUS status = ftdi::ForwardingDriver::Write(handle, buffer, toWrite, bytesWritten);
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  const bool outputRequest = toWrite > 0 && bytes != nullptr && bytes[0] == protocol::kReadOutputs;
  awaitingOutputs_ = outputRequest;
  if (toWrite > 0 && bytes != nullptr && bytes[0] == protocol::kReadAll) {
    ++fullReads_;
  }
  if (counting_ && outputRequest) {
    requests_.push_back(std::chrono::steady_clock::now());
  }
  return status;
}

FT_STATUS ReadoutCountingDriver::Read(FT_HANDLE handle, void* buffer, std::uint32_t toRead,
                                      std::uint32_t* bytesRead) {
  const FT_STATUS status = ftdi::ForwardingDriver::Read(handle, buffer, toRead, bytesRead);
  // The liveness probe reads nothing; only the read of the answer counts.
  if (awaitingOutputs_ && toRead > 0) {
    // Lowered whatever the outcome, so an answer split over two reads, say 5 bytes and then 3, is
    // not counted.
    awaitingOutputs_ = false;
    if (counting_ && status == FT_OK && bytesRead != nullptr &&
        *bytesRead == protocol::kOutputBytes) {
      ++answered_;
    }
  }
  return status;
}

}  // namespace orvexa::perf
