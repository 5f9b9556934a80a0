/*
 * Measures how much CPU time the calling thread spends inside the wrapped driver. Each override
 * hands its forwarding call to Timed as a lambda, and Timed adds the cost to the one running
 * total, cpuSeconds. The base class is named explicitly in those lambdas because a plain call
 * would dispatch back to the override and recurse without end.
 */
#include "DriverCpuMeter.h"

#include "CpuAccounting.h"

namespace orvexa::perf {

template <typename Call>
FT_STATUS DriverCpuMeter::Timed(Call&& call) {
  // The clock counts this thread's CPU time, not wall time, so a call that blocks for 16 ms adds
  // only what going to sleep and waking cost. The status is returned unchanged, and failed calls
  // are counted too.
  const double before = ThreadCpuSeconds();
  const FT_STATUS status = call();
  cpuSeconds += ThreadCpuSeconds() - before;
  return status;
}

FT_STATUS DriverCpuMeter::CreateDeviceInfoList(std::uint32_t* numDevices) {
  return Timed([&] { return ftdi::ForwardingDriver::CreateDeviceInfoList(numDevices); });
}

FT_STATUS DriverCpuMeter::GetDeviceInfoList(FT_Device_Info_Node* list, std::uint32_t* numDevices) {
  return Timed([&] { return ftdi::ForwardingDriver::GetDeviceInfoList(list, numDevices); });
}

FT_STATUS DriverCpuMeter::GetQueueStatus(FT_HANDLE handle, std::uint32_t* rxBytes) {
  return Timed([&] { return ftdi::ForwardingDriver::GetQueueStatus(handle, rxBytes); });
}

FT_STATUS DriverCpuMeter::Read(FT_HANDLE handle, void* buffer, std::uint32_t toRead,
                               std::uint32_t* bytesRead) {
  return Timed([&] { return ftdi::ForwardingDriver::Read(handle, buffer, toRead, bytesRead); });
}

FT_STATUS DriverCpuMeter::Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                                std::uint32_t* bytesWritten) {
  return Timed(
      [&] { return ftdi::ForwardingDriver::Write(handle, buffer, toWrite, bytesWritten); });
}

FT_STATUS DriverCpuMeter::Purge(FT_HANDLE handle, std::uint32_t mask) {
  return Timed([&] { return ftdi::ForwardingDriver::Purge(handle, mask); });
}

FT_STATUS DriverCpuMeter::WaitForQueue(FT_HANDLE handle, std::uint32_t count,
                                       std::uint32_t timeoutMs, std::uint32_t* rxBytes) {
  return Timed(
      [&] { return ftdi::ForwardingDriver::WaitForQueue(handle, count, timeoutMs, rxBytes); });
}

}  // namespace orvexa::perf
