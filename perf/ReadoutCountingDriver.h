#pragma once

#include <chrono>
#include <vector>

#include "FtDriver.h"

namespace orvexa::perf {

// Passes every call on to the driver it wraps and notes, while counting, when
// the program asked for the chip's outputs (a write that starts with 'V') and
// how many of those requests got their whole 8-byte answer. It also notes,
// always, how often the program asked for all registers ('W'), as it does
// to show the configuration of a chip it has found.
class ReadoutCountingDriver final : public FtDriver {
 public:
  using Instant = std::chrono::steady_clock::time_point;

  explicit ReadoutCountingDriver(FtDriver& inner) : inner_(inner) {}

  // Forgets what was counted so far and counts from now on.
  void StartCounting();
  void StopCounting() { counting_ = false; }
  // When each output request went out, in order.
  const std::vector<Instant>& Requests() const { return requests_; }
  int AnsweredRequests() const { return answered_; }
  int FullReadRequests() const { return fullReads_; }

  FT_STATUS CreateDeviceInfoList(std::uint32_t* numDevices) override;
  FT_STATUS GetDeviceInfoList(FT_Device_Info_Node* list, std::uint32_t* numDevices) override;
  FT_STATUS OpenEx(const char* serialNumber, std::uint32_t flags, FT_HANDLE* handle) override;
  FT_STATUS SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds) override;
  FT_STATUS SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) override;
  FT_STATUS SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength, std::uint8_t stopBits,
                                   std::uint8_t parity) override;
  FT_STATUS SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) override;
  FT_STATUS SetTimeouts(FT_HANDLE handle, std::uint32_t readMs, std::uint32_t writeMs) override;
  FT_STATUS GetQueueStatus(FT_HANDLE handle, std::uint32_t* rxBytes) override;
  FT_STATUS Read(FT_HANDLE handle, void* buffer, std::uint32_t toRead,
                 std::uint32_t* bytesRead) override;
  FT_STATUS Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                  std::uint32_t* bytesWritten) override;
  FT_STATUS Purge(FT_HANDLE handle, std::uint32_t mask) override;
  FT_STATUS Close(FT_HANDLE handle) override;

 private:
  FtDriver& inner_;
  bool counting_ = false;
  // An output request went out and its answer has not been read yet.
  bool awaitingOutputs_ = false;
  std::vector<Instant> requests_;
  int answered_ = 0;
  int fullReads_ = 0;
};

}  // namespace orvexa::perf
