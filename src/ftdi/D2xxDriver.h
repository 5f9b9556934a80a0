#pragma once

#include <map>
#include <memory>
#include <string>

#include "ftdi/D2xxAbi.h"
#include "ftdi/D2xxReceiveEvent.h"
#include "ftdi/FtDriver.h"
#include "ftdi/SharedLibrary.h"

namespace orvexa::ftdi {

// The FTDI vendor's D2XX library, loaded when the driver is made. When the
// library or one of the thirteen calls is missing the driver is unavailable:
// it then lists no devices and every call on a handle fails as for an invalid
// handle. Each opened device gets an event that the library signals when bytes
// arrive, so a wait for a reply sleeps until it is there; where the library
// cannot signal, the wait polls every millisecond (with Windows' timer made
// fine enough for that).
class D2xxDriver final : public FtDriver {
 public:
  // Loads the library by its usual name through the system's library search.
  D2xxDriver();
  // Loads the library by this name or path.
  explicit D2xxDriver(const std::string& library);
  ~D2xxDriver() override;
  D2xxDriver(const D2xxDriver&) = delete;
  D2xxDriver& operator=(const D2xxDriver&) = delete;

  bool Available() const { return available_; }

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

  // Whether the library signals arrivals on this open handle.
  bool SignalsArrivals(FT_HANDLE handle) const { return events_.count(handle) != 0; }

 private:
  struct Calls {
    d2xx::CreateDeviceInfoListFn createDeviceInfoList = nullptr;
    d2xx::GetDeviceInfoListFn getDeviceInfoList = nullptr;
    d2xx::OpenExFn openEx = nullptr;
    d2xx::SetLatencyTimerFn setLatencyTimer = nullptr;
    d2xx::SetBitModeFn setBitMode = nullptr;
    d2xx::SetDataCharacteristicsFn setDataCharacteristics = nullptr;
    d2xx::SetBaudRateFn setBaudRate = nullptr;
    d2xx::SetTimeoutsFn setTimeouts = nullptr;
    d2xx::GetQueueStatusFn getQueueStatus = nullptr;
    d2xx::ReadFn read = nullptr;
    d2xx::WriteFn write = nullptr;
    d2xx::PurgeFn purge = nullptr;
    d2xx::CloseFn close = nullptr;
    // Optional: without it every wait polls.
    d2xx::SetEventNotificationFn setEventNotification = nullptr;
  };

  bool ResolveCalls();
  // Has the library signal arrivals on a newly opened handle.
  void WatchArrivals(FT_HANDLE handle);

  SharedLibrary library_;
  Calls calls_;
  bool available_ = false;
  // The length of the vendor's list at the last CreateDeviceInfoList: the
  // vendor fills that many entries whatever room the caller has.
  std::uint32_t listedCount_ = 0;
  std::map<FT_HANDLE, std::unique_ptr<D2xxReceiveEvent>> events_;
};

}  // namespace orvexa::ftdi
