#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "capture/LastKnownBox.h"
#include "ftdi/FtDriver.h"
#include "platform/Clock.h"
#include "sim/SimDriver.h"

namespace orvexa::capture {

// What answers a replay's calls once it has left the capture: a virtual box
// set up as the capture last knew it, on the replay's clock. The handles the
// program holds from the capture stay valid: each open one is opened on the
// virtual box with the time-outs it had; a handle opened later is numbered
// past every handle of the capture, so the two never mix.
class VirtualContinuation final : public ftdi::FtDriver {
 public:
  struct OpenHandle {
    FT_HANDLE handle = 0;
    std::string serialNumber;
    std::uint32_t readTimeoutMs = 0;
    std::uint32_t writeTimeoutMs = 0;
  };

  VirtualContinuation(platform::Clock& clock, const LastKnownBox& known,
                      const std::vector<OpenHandle>& open, FT_HANDLE firstFreeHandle);

  sim::SimDriver& Sim() { return sim_; }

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
  // The virtual driver's handle for the program's, or 0.
  FT_HANDLE SimHandle(FT_HANDLE handle) const;
  FT_HANDLE Adopt(FT_HANDLE simHandle);

  sim::SimDriver sim_;
  std::map<FT_HANDLE, FT_HANDLE> toSim_;
  std::map<FT_HANDLE, FT_HANDLE> toProgram_;
  FT_HANDLE nextHandle_;
};

}  // namespace orvexa::capture
