#pragma once

#include <cstdint>
#include <functional>

#include "FtDriver.h"
#include "SimDriver.h"

namespace orvexa::testing {

// The virtual box's driver with hooks on the register writes: the box
// refuses exactly the writes a test picks, so that one write in the middle of
// a sequence fails while those before and after it go through; and a test
// can change the chip right after a write it took.
class WriteHookDriver final : public FtDriver {
 public:
  explicit WriteHookDriver(sim::SimDriver& inner) : inner_(inner) {}

  // Asked before each register write is sent; true makes the box answer 0.
  std::function<bool(std::uint8_t reg, std::uint16_t value)> refuse;
  // Run after the box has taken a register write.
  std::function<void(std::uint8_t reg, std::uint16_t value)> afterWrite;

  FT_STATUS Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                  std::uint32_t* bytesWritten) override {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    sim::VirtualBox* box = inner_.BoxOfHandle(handle);
    const bool registerWrite =
        box != nullptr && toWrite == 5 && bytes[0] == 'Y' && (bytes[1] & 1) == 0;
    const std::uint8_t reg = registerWrite ? bytes[2] : 0;
    const auto value = static_cast<std::uint16_t>(registerWrite ? bytes[3] << 8 | bytes[4] : 0);
    const bool refused = registerWrite && refuse && refuse(reg, value);
    const bool before = box != nullptr && box->Faults().refuseWrites;
    if (refused) {
      box->Faults().refuseWrites = true;
    }
    const FT_STATUS status = inner_.Write(handle, buffer, toWrite, bytesWritten);
    if (refused) {
      box->Faults().refuseWrites = before;
    }
    if (registerWrite && afterWrite) {
      afterWrite(reg, value);
    }
    return status;
  }

  FT_STATUS CreateDeviceInfoList(std::uint32_t* numDevices) override {
    return inner_.CreateDeviceInfoList(numDevices);
  }
  FT_STATUS GetDeviceInfoList(FT_Device_Info_Node* list, std::uint32_t* numDevices) override {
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
  FT_STATUS Purge(FT_HANDLE handle, std::uint32_t mask) override {
    return inner_.Purge(handle, mask);
  }
  FT_STATUS Close(FT_HANDLE handle) override { return inner_.Close(handle); }

 private:
  sim::SimDriver& inner_;
};

}  // namespace orvexa::testing
