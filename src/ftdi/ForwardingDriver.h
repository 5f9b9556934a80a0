/*
 * Gives wrappers a concrete base: each FtDriver call goes to the inner driver with its arguments
 * untouched, and the inner driver's status comes back as it is. Handles are therefore the inner
 * driver's own, and no state is kept here between calls. A virtual function added to FtDriver with
 * a body must be forwarded here too, or wrappers would run that body instead of the inner
 * driver's.
 */
#pragma once

#include "ftdi/FtDriver.h"

namespace orvexa::ftdi {

// A driver that passes every call on to another one. Wrappers that watch or
// change a few calls (a record of the wire, replies replaced, writes
// refused) derive from it and override only those.
class ForwardingDriver : public FtDriver {
 public:
  // Keeps a reference only, so `inner` must outlive this object. It may itself be a wrapper, which
  // lets them be stacked.
  explicit ForwardingDriver(FtDriver& inner) : inner_(inner) {}

  FT_STATUS CreateDeviceInfoList(std::uint32_t* numDevices) override {
    return inner_.CreateDeviceInfoList(numDevices);
  }
  FT_STATUS GetDeviceInfoList(FT_Device_Info_Node* list, std::uint32_t* numDevices) override {
    // *numDevices goes both ways: the room in `list` on entry, the number filled on return.
    return inner_.GetDeviceInfoList(list, numDevices);
  }
  FT_STATUS OpenEx(const char* serialNumber, std::uint32_t flags, FT_HANDLE* handle) override {
    return inner_.OpenEx(serialNumber, flags, handle);
  }
  FT_STATUS SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds) override {
    return inner_.SetLatencyTimer(handle, milliseconds);
  }
  FT_STATUS SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) override {
    return inner_.SetBitMode(handle, mask, mode);
  }
  FT_STATUS SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength, std::uint8_t stopBits,
                                   std::uint8_t parity) override {
    return inner_.SetDataCharacteristics(handle, wordLength, stopBits, parity);
  }
  FT_STATUS SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) override {
    return inner_.SetBaudRate(handle, baudRate);
  }
  FT_STATUS SetTimeouts(FT_HANDLE handle, std::uint32_t readMs, std::uint32_t writeMs) override {
    return inner_.SetTimeouts(handle, readMs, writeMs);
  }
  FT_STATUS GetQueueStatus(FT_HANDLE handle, std::uint32_t* rxBytes) override {
    return inner_.GetQueueStatus(handle, rxBytes);
  }
  FT_STATUS Read(FT_HANDLE handle, void* buffer, std::uint32_t toRead,
                 std::uint32_t* bytesRead) override {
    return inner_.Read(handle, buffer, toRead, bytesRead);
  }
  FT_STATUS Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                  std::uint32_t* bytesWritten) override {
    return inner_.Write(handle, buffer, toWrite, bytesWritten);
  }
  FT_STATUS Purge(FT_HANDLE handle, std::uint32_t mask) override {
    return inner_.Purge(handle, mask);
  }
  FT_STATUS Close(FT_HANDLE handle) override { return inner_.Close(handle); }
  FT_STATUS WaitForQueue(FT_HANDLE handle, std::uint32_t count, std::uint32_t timeoutMs,
                         std::uint32_t* rxBytes) override {
    // Uses the inner driver's own way of sleeping rather than FtDriver's polling loop. That wait
    // never comes back through this object, so a wrapper that changes GetQueueStatus must override
    // WaitForQueue as well.
    return inner_.WaitForQueue(handle, count, timeoutMs, rxBytes);
  }

 private:
  FtDriver& inner_;
};

}  // namespace orvexa::ftdi
