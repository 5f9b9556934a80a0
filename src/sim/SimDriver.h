#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ftdi/FtDriver.h"
#include "platform/Clock.h"
#include "sim/VirtualBox.h"

namespace orvexa::sim {

// Names of the thirteen calls and of the wait, for forcing a status in tests.
enum class FtCall {
  CreateDeviceInfoList,
  GetDeviceInfoList,
  OpenEx,
  SetLatencyTimer,
  SetBitMode,
  SetDataCharacteristics,
  SetBaudRate,
  SetTimeouts,
  GetQueueStatus,
  Read,
  Write,
  Purge,
  Close,
  WaitForQueue,
};

// Lists virtual boxes as FTDI devices and passes bytes to and from them.
// Reads and the wait for received bytes sleep on the clock until the box's
// next bytes arrive or their time is up, as a driver woken by the device
// does: on a virtual clock they move time straight to that moment.
class SimDriver final : public ftdi::FtDriver {
 public:
  explicit SimDriver(platform::Clock& clock);

  // A box listed as an FTDI device with this serial number and description.
  VirtualBox& AddBox(const std::string& serialNumber,
                     const std::string& description = "Orvexa interface");
  const std::vector<std::unique_ptr<VirtualBox>>& Boxes() const { return boxes_; }
  VirtualBox* BoxBySerial(const std::string& serialNumber);
  // Raw fields for a listed entry, for texts that fill their field with no
  // zero byte or that are not valid UTF-8.
  void SetRawStrings(VirtualBox& box, const std::vector<char>& serial,
                     const std::vector<char>& description);

  // The box stays listed but may not be opened by this user, as a USB device
  // without a udev rule: OpenEx fails with FT_NO_ACCESS_RIGHTS.
  void DenyAccess(const VirtualBox& box, bool denied);

  // The next `times` calls of `call` return `status` without doing anything
  // (negative `times`: every call until cleared).
  void ForceStatus(FtCall call, FT_STATUS status, int times = 1);
  void ClearForcedStatuses();
  // How often each call was made.
  int CallCount(FtCall call) const;

  // The box behind an open handle, or null.
  VirtualBox* BoxOfHandle(FT_HANDLE handle);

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

  // Link settings a handle was given, for tests.
  struct LinkSettings {
    std::uint8_t latencyMs = 16;
    std::uint8_t bitMask = 0;
    std::uint8_t bitMode = 0;
    std::uint8_t wordLength = 8;
    std::uint8_t stopBits = 1;
    std::uint8_t parity = 0;
    std::uint32_t baudRate = 9600;
    std::uint32_t readTimeoutMs = 0;  // 0: wait for ever, as the vendor's driver
    std::uint32_t writeTimeoutMs = 0;
  };
  const LinkSettings* SettingsOfHandle(FT_HANDLE handle) const;

 private:
  struct OpenLink {
    VirtualBox* box = nullptr;
    std::uint32_t plugEpoch = 0;  // the box's plug count when opened
    LinkSettings settings;
  };
  struct ListedEntry {
    VirtualBox* box = nullptr;
    std::vector<char> rawSerial;
    std::vector<char> rawDescription;
  };

  // Counts the call; true with the status to return when it is forced.
  bool Forced(FtCall call, FT_STATUS* status);
  // FT_OK with the link, or the status a dead or unknown handle gives.
  FT_STATUS Lookup(FT_HANDLE handle, OpenLink** link);
  bool Alive(const OpenLink& link) const;
  // The live handle this driver holds on the box, or 0.
  FT_HANDLE HandleOf(const VirtualBox* box) const;
  std::vector<char> ListedSerial(const VirtualBox& box) const;
  std::vector<char> ListedDescription(const VirtualBox& box) const;
  // The call's status, or FT_OK with the link after the call was counted.
  FT_STATUS Begin(FtCall call, FT_HANDLE handle, OpenLink** link);
  // Sleeps until the box's next bytes arrive (or it goes), at the latest
  // until `deadline`; at least one millisecond, so every wait moves on.
  void SleepUntilArrival(const VirtualBox& box, std::uint32_t deadline);

  platform::Clock& clock_;
  std::vector<std::unique_ptr<VirtualBox>> boxes_;
  std::map<const VirtualBox*, std::pair<std::vector<char>, std::vector<char>>> rawStrings_;
  std::set<const VirtualBox*> accessDenied_;
  std::vector<ListedEntry> snapshot_;
  std::map<FT_HANDLE, OpenLink> open_;
  FT_HANDLE nextHandle_ = 0x1000;
  struct Forcing {
    FT_STATUS status = FT_OK;
    int times = 0;
  };
  std::map<FtCall, Forcing> forced_;
  std::map<FtCall, int> callCounts_;
};

}  // namespace orvexa::sim
