/*
 * Answers the device listing with success and a count of zero, and an attempt to open with "not
 * found", so the caller sees a computer with no device attached. No handle is ever given out, so
 * the calls that take one refuse it, and the class needs no state.
 */
#pragma once

#include "FtDriver.h"

namespace orvexa {

// A driver that finds no FTDI device: the program then runs with no
// interface box and keeps looking for one.
class NoDeviceDriver final : public FtDriver {
 public:
  FT_STATUS CreateDeviceInfoList(std::uint32_t* numDevices) override {
    *numDevices = 0;
    return FT_OK;
  }
  // The node array stays untouched; the zero count tells the caller not to read it.
  FT_STATUS GetDeviceInfoList(FT_Device_Info_Node*, std::uint32_t* numDevices) override {
    *numDevices = 0;
    return FT_OK;
  }
  FT_STATUS OpenEx(const char*, std::uint32_t, FT_HANDLE*) override { return FT_DEVICE_NOT_FOUND; }
  FT_STATUS SetLatencyTimer(FT_HANDLE, std::uint8_t) override { return FT_INVALID_HANDLE; }
  FT_STATUS SetBitMode(FT_HANDLE, std::uint8_t, std::uint8_t) override { return FT_INVALID_HANDLE; }
  FT_STATUS SetDataCharacteristics(FT_HANDLE, std::uint8_t, std::uint8_t, std::uint8_t) override {
    return FT_INVALID_HANDLE;
  }
  FT_STATUS SetBaudRate(FT_HANDLE, std::uint32_t) override { return FT_INVALID_HANDLE; }
  FT_STATUS SetTimeouts(FT_HANDLE, std::uint32_t, std::uint32_t) override {
    return FT_INVALID_HANDLE;
  }
  // The count is not written here, nor in Read and Write: look at the status before using it.
  FT_STATUS GetQueueStatus(FT_HANDLE, std::uint32_t*) override { return FT_INVALID_HANDLE; }
  FT_STATUS Read(FT_HANDLE, void*, std::uint32_t, std::uint32_t*) override {
    return FT_INVALID_HANDLE;
  }
  FT_STATUS Write(FT_HANDLE, const void*, std::uint32_t, std::uint32_t*) override {
    return FT_INVALID_HANDLE;
  }
  FT_STATUS Purge(FT_HANDLE, std::uint32_t) override { return FT_INVALID_HANDLE; }
  FT_STATUS Close(FT_HANDLE) override { return FT_INVALID_HANDLE; }
};

}  // namespace orvexa
