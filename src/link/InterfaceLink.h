#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "ftdi/FtDriver.h"
#include "link/USBtoOrvexa_Variables.h"
#include "platform/Clock.h"
#include "platform/IniSettingsFile.h"
#include "platform/SettingsLocation.h"
#include "platform/UserDialogs.h"

namespace orvexa::link {

// The link to the interface box: finding and opening the box among the FTDI
// devices, the link primitives, and the box's command protocol. Every routine
// works on the shared state and returns a driver status or a flag; driver
// failures are shown through ReportFTError.
class InterfaceLink {
 public:
  // `settings` says where the settings file is.
  InterfaceLink(SharedState& state, ftdi::FtDriver& driver, platform::Clock& clock,
                platform::UserDialogs& dialogs, platform::SettingsLocation settings);

  // Discovery and connection.
  FT_STATUS RefreshDeviceCount();
  FT_STATUS FetchDeviceInfoList();
  void ListDevices(bool show);
  // The device dump that ListDevices builds, from the list as it stands.
  std::string DeviceDump() const;
  bool ConnectInterface();
  // Opens the listed entry `index` and sets the link up as ConnectInterface
  // does for the box it picks, its failures reported the same way. True
  // when the whole set-up succeeded; FTHandle is non-zero whenever the box
  // was opened.
  bool ConnectEntry(std::size_t index);
  bool OpenDevice(std::size_t index);
  void CloseInterface();

  // Primitives.
  FT_STATUS PollRxQueue();
  bool LinkAlive();
  FT_STATUS PurgeRx();
  FT_STATUS PurgeTx();
  FT_STATUS SetLinkTimeouts(std::uint32_t readMs, std::uint32_t writeMs);
  void ReportFTError(const std::string& context, FT_STATUS status);
  void TxAppend(std::uint8_t byte);
  void TxSend(FT_HANDLE handle, std::uint32_t count);
  std::uint32_t RxRead(FT_HANDLE handle, std::uint32_t count);

  // The box's commands.
  bool WriteRegister(std::uint8_t address, std::uint8_t reg, std::uint16_t value);
  // The value, stored into RegMirror too; nothing when the two bytes did not
  // arrive or more came with them (RegMirror is then left alone).
  std::optional<std::uint16_t> ReadRegister(std::uint8_t address, std::uint8_t reg);
  bool ReadAllRegisters(std::uint8_t address);
  bool ReadOutputs(std::uint8_t address);
  bool ScanBus();
  void PowerOn();
  void PowerOff();
  bool SetInterfaceParameters(std::uint8_t p, std::uint8_t q);
  bool QueryPower();
  // The supply as the box reports it, or nothing when it did not answer in
  // time.
  std::optional<bool> QuerySupply();

  SharedState& State() { return state_; }
  platform::Clock& GetClock() { return clock_; }
  platform::UserDialogs& Dialogs() { return dialogs_; }
  // The settings file, and the path the program writes it to.
  platform::IniSettingsFile Settings() const { return platform::IniSettingsFile(settings_); }
  const std::filesystem::path& SettingsPath() const { return settings_.file; }
  // The same link on the same box and state, its messages shown through
  // `dialogs` instead.
  InterfaceLink ReportingTo(platform::UserDialogs& dialogs) const {
    return InterfaceLink(state_, driver_, clock_, dialogs, settings_);
  }

  // The characteristics every link to the box uses: 250000 baud, 8 data
  // bits, 2 stop bits, no parity.
  static void UseBoxCharacteristics(SharedState& state);

  static constexpr const char* kPortOptionsSection = "Port Options";
  static constexpr const char* kLastOpenedKey = "Last Opened";
  static constexpr const char* kInterfaceDescription = "Orvexa interface";

 private:
  struct ReplyWait {
    bool pollFailed = false;
    bool arrived = false;
    std::uint32_t elapsed = 0;
  };

  enum class OpenOutcome { Opened, Failed, NoAccess };

  // OpenDevice with its messages for a box found in a pass; true when open.
  bool OpenFoundBox(std::size_t index);
  OpenOutcome OpenEntry(std::size_t index);
  bool RunLinkSetUp(FT_HANDLE handle);
  void ForgetHandle(FT_HANDLE handle);
  void SendCommand(const std::vector<std::uint8_t>& bytes);
  ReplyWait WaitForReply(std::uint32_t count, std::uint32_t limitMs, std::uint32_t start);
  // A poll of the receive queue that first sleeps until it holds `count`
  // bytes or `timeoutMs` have passed: the driver wakes it when bytes arrive.
  FT_STATUS AwaitRxQueue(std::uint32_t count, std::uint32_t timeoutMs);
  std::uint32_t ReadQueued();
  void SwitchSupply(bool on);

  SharedState& state_;
  ftdi::FtDriver& driver_;
  platform::Clock& clock_;
  platform::UserDialogs& dialogs_;
  platform::SettingsLocation settings_;
};

}  // namespace orvexa::link
