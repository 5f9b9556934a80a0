#include "ReadoutCountingDriver.h"

namespace orvexa::perf {

namespace {

constexpr std::uint8_t kReadOutputs = 'V';
constexpr std::uint8_t kReadAll = 'W';
constexpr std::uint32_t kOutputBytes = 8;

}  // namespace

void ReadoutCountingDriver::StartCounting() {
  requests_.clear();
  requests_.reserve(4096);
  answered_ = 0;
  awaitingOutputs_ = false;
  counting_ = true;
}

FT_STATUS ReadoutCountingDriver::Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                                       std::uint32_t* bytesWritten) {
  const FT_STATUS status = inner_.Write(handle, buffer, toWrite, bytesWritten);
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  const bool outputRequest = toWrite > 0 && bytes != nullptr && bytes[0] == kReadOutputs;
  awaitingOutputs_ = outputRequest;
  if (toWrite > 0 && bytes != nullptr && bytes[0] == kReadAll) {
    ++fullReads_;
  }
  if (counting_ && outputRequest) {
    requests_.push_back(std::chrono::steady_clock::now());
  }
  return status;
}

FT_STATUS ReadoutCountingDriver::Read(FT_HANDLE handle, void* buffer, std::uint32_t toRead,
                                      std::uint32_t* bytesRead) {
  const FT_STATUS status = inner_.Read(handle, buffer, toRead, bytesRead);
  // The liveness probe reads nothing; only the read of the answer counts.
  if (awaitingOutputs_ && toRead > 0) {
    awaitingOutputs_ = false;
    if (counting_ && status == FT_OK && bytesRead != nullptr && *bytesRead == kOutputBytes) {
      ++answered_;
    }
  }
  return status;
}

FT_STATUS ReadoutCountingDriver::CreateDeviceInfoList(std::uint32_t* numDevices) {
  return inner_.CreateDeviceInfoList(numDevices);
}

FT_STATUS ReadoutCountingDriver::GetDeviceInfoList(FT_Device_Info_Node* list,
                                                   std::uint32_t* numDevices) {
  return inner_.GetDeviceInfoList(list, numDevices);
}

FT_STATUS ReadoutCountingDriver::OpenEx(const char* serialNumber, std::uint32_t flags,
                                        FT_HANDLE* handle) {
  return inner_.OpenEx(serialNumber, flags, handle);
}

FT_STATUS ReadoutCountingDriver::SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds) {
  return inner_.SetLatencyTimer(handle, milliseconds);
}

FT_STATUS ReadoutCountingDriver::SetBitMode(FT_HANDLE handle, std::uint8_t mask,
                                            std::uint8_t mode) {
  return inner_.SetBitMode(handle, mask, mode);
}

FT_STATUS ReadoutCountingDriver::SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                                        std::uint8_t stopBits,
                                                        std::uint8_t parity) {
  return inner_.SetDataCharacteristics(handle, wordLength, stopBits, parity);
}

FT_STATUS ReadoutCountingDriver::SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) {
  return inner_.SetBaudRate(handle, baudRate);
}

FT_STATUS ReadoutCountingDriver::SetTimeouts(FT_HANDLE handle, std::uint32_t readMs,
                                             std::uint32_t writeMs) {
  return inner_.SetTimeouts(handle, readMs, writeMs);
}

FT_STATUS ReadoutCountingDriver::GetQueueStatus(FT_HANDLE handle, std::uint32_t* rxBytes) {
  return inner_.GetQueueStatus(handle, rxBytes);
}

FT_STATUS ReadoutCountingDriver::Purge(FT_HANDLE handle, std::uint32_t mask) {
  return inner_.Purge(handle, mask);
}

FT_STATUS ReadoutCountingDriver::Close(FT_HANDLE handle) {
  return inner_.Close(handle);
}

}  // namespace orvexa::perf
