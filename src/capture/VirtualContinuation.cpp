/*
 * Answers the driver interface by forwarding each call to a simulated driver and translating
 * handles on the way. Two maps hold the same pairs in opposite directions: calls on a handle look
 * it up in toSim_, and the device list is translated back through toProgram_. The constructor and
 * OpenEx enter pairs and Close takes them out, and both maps have to change together. A handle
 * without a pair gets FT_INVALID_HANDLE, and the simulated driver is not called.
 */
#include "capture/VirtualContinuation.h"

#include <algorithm>

namespace orvexa::capture {

// firstFreeHandle must lie above every handle in `open`, as later numbers are counted up from it
// without a look at the pairs. It is raised to at least 1 because 0 stands for no handle: 0 makes
// the first later open 1, while 7 gives 7, then 8.
VirtualContinuation::VirtualContinuation(platform::Clock& clock, const LastKnownBox& known,
                                         const std::vector<OpenHandle>& open,
                                         FT_HANDLE firstFreeHandle)
    : sim_(clock), nextHandle_(std::max<FT_HANDLE>(firstFreeHandle, 1)) {
  // The box has to be known to the simulated driver before the loop opens it by serial number.
  AddKnownBox(sim_, known);
  for (const OpenHandle& handle : open) {
    FT_HANDLE simHandle = 0;
    if (sim_.OpenEx(handle.serialNumber.c_str(), FT_OPEN_BY_SERIAL_NUMBER, &simHandle) != FT_OK) {
      continue;  // a device of the capture that is not the box
    }
    sim_.SetTimeouts(simHandle, handle.readTimeoutMs, handle.writeTimeoutMs);
    // The program keeps the number it already holds, so this pair is entered directly and not
    // through Adopt, which would give out a new one.
    toSim_[handle.handle] = simHandle;
    toProgram_[simHandle] = handle.handle;
  }
}

// Uses find rather than operator[], so asking for an unknown handle enters no pair. Callers test
// for 0 before they go on to the driver.
FT_HANDLE VirtualContinuation::SimHandle(FT_HANDLE handle) const {
  const auto it = toSim_.find(handle);
  return it == toSim_.end() ? 0 : it->second;
}

// Numbers only count up and Close gives none back, so a handle the program kept after closing
// cannot reach a device opened later.
FT_HANDLE VirtualContinuation::Adopt(FT_HANDLE simHandle) {
  const FT_HANDLE handle = nextHandle_++;
  toSim_[handle] = simHandle;
  toProgram_[simHandle] = handle;
  return handle;
}

FT_STATUS VirtualContinuation::CreateDeviceInfoList(std::uint32_t* numDevices) {
  return sim_.CreateDeviceInfoList(numDevices);
}

FT_STATUS VirtualContinuation::GetDeviceInfoList(FT_Device_Info_Node* list,
                                                 std::uint32_t* numDevices) {
  const FT_STATUS status = sim_.GetDeviceInfoList(list, numDevices);
  if (status == FT_OK && list != nullptr) {
    for (std::uint32_t i = 0; i < *numDevices; ++i) {
      // The list comes with the simulated driver's own handles, which could equal an unrelated
      // number of the program's. One without a pair is shown as 0.
      const auto it = toProgram_.find(list[i].DeviceHandle);
      list[i].DeviceHandle = it == toProgram_.end() ? 0 : it->second;
    }
  }
  return status;
}

FT_STATUS VirtualContinuation::OpenEx(const char* serialNumber, std::uint32_t flags,
                                      FT_HANDLE* handle) {
  // The simulated handle stays in a local, so the caller sees only the adopted number. A failed
  // open uses up no number and leaves *handle as it was.
  FT_HANDLE simHandle = 0;
  const FT_STATUS status = sim_.OpenEx(serialNumber, flags, &simHandle);
  if (status == FT_OK && handle != nullptr) {
    *handle = Adopt(simHandle);
  }
  return status;
}

FT_STATUS VirtualContinuation::SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds) {
  // Here and below, `sim` is the translated handle and `sim_` the driver it belongs to.
  const FT_HANDLE sim = SimHandle(handle);
  return sim == 0 ? FT_INVALID_HANDLE : sim_.SetLatencyTimer(sim, milliseconds);
}

FT_STATUS VirtualContinuation::SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) {
  const FT_HANDLE sim = SimHandle(handle);
  return sim == 0 ? FT_INVALID_HANDLE : sim_.SetBitMode(sim, mask, mode);
}

FT_STATUS VirtualContinuation::SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                                      std::uint8_t stopBits, std::uint8_t parity) {
  const FT_HANDLE sim = SimHandle(handle);
  return sim == 0 ? FT_INVALID_HANDLE
                  : sim_.SetDataCharacteristics(sim, wordLength, stopBits, parity);
}

FT_STATUS VirtualContinuation::SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) {
  const FT_HANDLE sim = SimHandle(handle);
  return sim == 0 ? FT_INVALID_HANDLE : sim_.SetBaudRate(sim, baudRate);
}

FT_STATUS VirtualContinuation::SetTimeouts(FT_HANDLE handle, std::uint32_t readMs,
                                           std::uint32_t writeMs) {
  const FT_HANDLE sim = SimHandle(handle);
  return sim == 0 ? FT_INVALID_HANDLE : sim_.SetTimeouts(sim, readMs, writeMs);
}

FT_STATUS VirtualContinuation::GetQueueStatus(FT_HANDLE handle, std::uint32_t* rxBytes) {
  const FT_HANDLE sim = SimHandle(handle);
  return sim == 0 ? FT_INVALID_HANDLE : sim_.GetQueueStatus(sim, rxBytes);
}

FT_STATUS VirtualContinuation::Read(FT_HANDLE handle, void* buffer, std::uint32_t toRead,
                                    std::uint32_t* bytesRead) {
  const FT_HANDLE sim = SimHandle(handle);
  return sim == 0 ? FT_INVALID_HANDLE : sim_.Read(sim, buffer, toRead, bytesRead);
}

FT_STATUS VirtualContinuation::Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                                     std::uint32_t* bytesWritten) {
  const FT_HANDLE sim = SimHandle(handle);
  return sim == 0 ? FT_INVALID_HANDLE : sim_.Write(sim, buffer, toWrite, bytesWritten);
}

FT_STATUS VirtualContinuation::Purge(FT_HANDLE handle, std::uint32_t mask) {
  const FT_HANDLE sim = SimHandle(handle);
  return sim == 0 ? FT_INVALID_HANDLE : sim_.Purge(sim, mask);
}

FT_STATUS VirtualContinuation::Close(FT_HANDLE handle) {
  const FT_HANDLE sim = SimHandle(handle);
  if (sim == 0) {
    return FT_INVALID_HANDLE;
  }
  // The pair goes first, so the program's handle is finished whatever status the driver's close
  // returns, and closing it again gives FT_INVALID_HANDLE.
  toSim_.erase(handle);
  toProgram_.erase(sim);
  return sim_.Close(sim);
}

FT_STATUS VirtualContinuation::WaitForQueue(FT_HANDLE handle, std::uint32_t count,
                                            std::uint32_t timeoutMs, std::uint32_t* rxBytes) {
  const FT_HANDLE sim = SimHandle(handle);
  return sim == 0 ? FT_INVALID_HANDLE : sim_.WaitForQueue(sim, count, timeoutMs, rxBytes);
}

}  // namespace orvexa::capture
