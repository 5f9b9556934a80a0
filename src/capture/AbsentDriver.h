#pragma once

#include "ftdi/FtDriver.h"

namespace orvexa::capture {

// A driver with no device: it lists none, opens none, and every call on a
// handle fails as for a device that was removed, at once. A strict replay
// answers so once the program's calls have left the capture, so that the
// program ends its work quickly and nothing pretends to be the box.
class AbsentDriver final : public ftdi::FtDriver {
 public:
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
  FT_STATUS WaitForQueue(FT_HANDLE handle, std::uint32_t count, std::uint32_t timeoutMs,
                         std::uint32_t* rxBytes) override;
};

}  // namespace orvexa::capture
