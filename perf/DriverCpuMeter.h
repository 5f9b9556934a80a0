#pragma once

#include "ftdi/ForwardingDriver.h"

namespace orvexa::perf {

// Passes the calls the poll cycle makes on to the driver it wraps and adds up
// the calling thread's CPU time inside them: the link's share of a tick
// together with the virtual box behind it (its sleeps until a reply arrives
// included). The other calls pass uncounted.
class DriverCpuMeter final : public ftdi::ForwardingDriver {
 public:
  explicit DriverCpuMeter(ftdi::FtDriver& inner) : ftdi::ForwardingDriver(inner) {}

  double cpuSeconds = 0.0;

  FT_STATUS CreateDeviceInfoList(std::uint32_t* numDevices) override;
  FT_STATUS GetDeviceInfoList(FT_Device_Info_Node* list, std::uint32_t* numDevices) override;
  FT_STATUS GetQueueStatus(FT_HANDLE handle, std::uint32_t* rxBytes) override;
  FT_STATUS Read(FT_HANDLE handle, void* buffer, std::uint32_t toRead,
                 std::uint32_t* bytesRead) override;
  FT_STATUS Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                  std::uint32_t* bytesWritten) override;
  FT_STATUS Purge(FT_HANDLE handle, std::uint32_t mask) override;
  FT_STATUS WaitForQueue(FT_HANDLE handle, std::uint32_t count, std::uint32_t timeoutMs,
                         std::uint32_t* rxBytes) override;

 private:
  template <typename Call>
  FT_STATUS Timed(Call&& call);
};

}  // namespace orvexa::perf
