#pragma once

#include <map>
#include <memory>
#include <vector>

#include "ftdi/FtDriver.h"
#include "ftdi/LibFtdiDevice.h"

struct ftdi_context;

namespace orvexa::ftdi {

// The thirteen calls on libftdi1 and libusb: the FTDI devices attached to this
// computer, opened by serial number, each with its own reader thread
// (LibFtdiDevice) that wakes a waiting caller when bytes arrive. The calls are
// made from one thread at a time. Without USB access the driver lists no
// devices; a device the user may not open fails to open with
// FT_NO_ACCESS_RIGHTS.
class LibFtdiDriver final : public FtDriver {
 public:
  LibFtdiDriver();
  ~LibFtdiDriver() override;
  LibFtdiDriver(const LibFtdiDriver&) = delete;
  LibFtdiDriver& operator=(const LibFtdiDriver&) = delete;

  // Whether libusb could be started here.
  bool Available() const { return enumeration_ != nullptr; }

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

 private:
  LibFtdiDevice* DeviceOf(FT_HANDLE handle);
  // This process's handle on the device at that place, or 0.
  FT_HANDLE HandleAt(std::uint8_t bus, std::uint8_t address) const;

  // Lists devices and reads the strings of those not open here.
  ftdi_context* enumeration_ = nullptr;
  std::vector<FT_Device_Info_Node> listed_;
  std::map<FT_HANDLE, std::unique_ptr<LibFtdiDevice>> open_;
  FT_HANDLE nextHandle_ = 1;
};

}  // namespace orvexa::ftdi
