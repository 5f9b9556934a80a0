#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

#include "ftdi/FtDeviceInfoNode.h"
#include "ftdi/FtStatus.h"

namespace orvexa::ftdi {

// The thirteen calls through which the program reaches an FTDI USB-serial
// device, shaped like the vendor's D2XX interface, and a wait for received
// bytes. The link talks only to this seam; the backends are the vendor library
// loaded at run time, libftdi1 and the virtual interface box.
class FtDriver {
 public:
  virtual ~FtDriver() = default;

  // Builds the driver's list of attached devices and stores its length.
  virtual FT_STATUS CreateDeviceInfoList(std::uint32_t* numDevices) = 0;
  // Fills at most *numDevices entries of the list built by the last
  // CreateDeviceInfoList and stores the number filled.
  virtual FT_STATUS GetDeviceInfoList(FT_Device_Info_Node* list, std::uint32_t* numDevices) = 0;
  virtual FT_STATUS OpenEx(const char* serialNumber, std::uint32_t flags, FT_HANDLE* handle) = 0;
  virtual FT_STATUS SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds) = 0;
  virtual FT_STATUS SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) = 0;
  virtual FT_STATUS SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                           std::uint8_t stopBits, std::uint8_t parity) = 0;
  virtual FT_STATUS SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) = 0;
  virtual FT_STATUS SetTimeouts(FT_HANDLE handle, std::uint32_t readMs, std::uint32_t writeMs) = 0;
  virtual FT_STATUS GetQueueStatus(FT_HANDLE handle, std::uint32_t* rxBytes) = 0;
  // Returns when `toRead` bytes arrived or the read time-out passed; a count
  // of 0 only checks that the device is still there.
  virtual FT_STATUS Read(FT_HANDLE handle, void* buffer, std::uint32_t toRead,
                         std::uint32_t* bytesRead) = 0;
  virtual FT_STATUS Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                          std::uint32_t* bytesWritten) = 0;
  virtual FT_STATUS Purge(FT_HANDLE handle, std::uint32_t mask) = 0;
  virtual FT_STATUS Close(FT_HANDLE handle) = 0;

  // Waits until the receive queue holds at least `count` bytes or
  // `timeoutMs` have passed (0: looks once), and stores the number of bytes
  // waiting then, as GetQueueStatus does. Backends override it to sleep until
  // the bytes arrive; this one polls the queue every millisecond.
  virtual FT_STATUS WaitForQueue(FT_HANDLE handle, std::uint32_t count, std::uint32_t timeoutMs,
                                 std::uint32_t* rxBytes) {
    using Steady = std::chrono::steady_clock;
    const Steady::time_point deadline = Steady::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const FT_STATUS status = GetQueueStatus(handle, rxBytes);
      if (status != FT_OK || *rxBytes >= count || Steady::now() >= deadline) {
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
};

}  // namespace orvexa::ftdi
