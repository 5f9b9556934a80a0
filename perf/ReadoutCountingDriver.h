#pragma once

#include <chrono>
#include <vector>

#include "ftdi/ForwardingDriver.h"

namespace orvexa::perf {

// Passes every call on to the driver it wraps and notes, while counting, when
// the program asked for the chip's outputs (a write that starts with 'V') and
// how many of those requests got their whole 8-byte answer. It also notes,
// always, how often the program asked for all registers ('W'), as it does
// to show the configuration of a chip it has found.
class ReadoutCountingDriver final : public ftdi::ForwardingDriver {
 public:
  using Instant = std::chrono::steady_clock::time_point;

  explicit ReadoutCountingDriver(ftdi::FtDriver& inner) : ftdi::ForwardingDriver(inner) {}

  // Forgets what was counted so far and counts from now on.
  void StartCounting();
  void StopCounting() { counting_ = false; }
  // When each output request went out, in order.
  const std::vector<Instant>& Requests() const { return requests_; }
  int AnsweredRequests() const { return answered_; }
  int FullReadRequests() const { return fullReads_; }

  FT_STATUS Read(FT_HANDLE handle, void* buffer, std::uint32_t toRead,
                 std::uint32_t* bytesRead) override;
  FT_STATUS Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                  std::uint32_t* bytesWritten) override;

 private:
  bool counting_ = false;
  // An output request went out and its answer has not been read yet.
  bool awaitingOutputs_ = false;
  std::vector<Instant> requests_;
  int answered_ = 0;
  int fullReads_ = 0;
};

}  // namespace orvexa::perf
