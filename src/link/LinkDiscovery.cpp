// Finding the interface box among the FTDI devices, opening it and setting
// the link up.
#include <cstdio>
#include <cstring>

#include "link/DeviceText.h"
#include "link/InterfaceLink.h"

namespace orvexa::link {

namespace {

constexpr std::uint8_t kLatencyTimerMs = 16;

// Matches part of the description in any ASCII case, so a longer description that contains the
// name still counts as a box.
bool IsInterfaceBox(const FT_Device_Info_Node& node) {
  return ContainsIgnoringCase(FieldText(node.Description), InterfaceLink::kInterfaceDescription);
}

// How a message names a box: its serial number, or where it is plugged in
// when it has none.
std::string BoxName(const FT_Device_Info_Node& node) {
  std::string serial = FieldText(node.SerialNumber);
  if (!serial.empty()) {
    return serial;
  }
  char location[32];
  // The location is written in hexadecimal, while DeviceDump writes LocID in decimal: 418 there is
  // 1A2 here.
  std::snprintf(location, sizeof location, "at USB location %X", node.LocID);
  return location;
}

}  // namespace

// The state, driver, clock and dialogs are held by reference and must outlive the link; only the
// settings location is its own.
InterfaceLink::InterfaceLink(SharedState& state, ftdi::FtDriver& driver, platform::Clock& clock,
                             platform::UserDialogs& dialogs, platform::SettingsLocation settings)
    : state_(state),
      driver_(driver),
      clock_(clock),
      dialogs_(dialogs),
      settings_(std::move(settings)) {}

FT_STATUS InterfaceLink::RefreshDeviceCount() {
  const FT_STATUS status = driver_.CreateDeviceInfoList(&state_.DeviceCount);
  if (status != FT_OK) {
    // FetchDeviceInfoList sizes the list by this count, so zero after a failure leads to an empty
    // list rather than one sized by an old count.
    state_.DeviceCount = 0;
    ReportFTError("FT_CreateDeviceInfoList", status);
  }
  return status;
}

FT_STATUS InterfaceLink::FetchDeviceInfoList() {
  // The driver writes into this storage, so it must have its full size before the call. Assigning
  // fresh nodes also clears the handles of the previous list.
  state_.DeviceInfoList.assign(state_.DeviceCount, FT_Device_Info_Node{});
  std::uint32_t count = state_.DeviceCount;
  const FT_STATUS status = driver_.GetDeviceInfoList(state_.DeviceInfoList.data(), &count);
  // The list keeps only entries the driver filled.
  state_.DeviceCount =
      static_cast<std::uint32_t>(std::min<std::size_t>(count, state_.DeviceInfoList.size()));
  state_.DeviceInfoList.resize(state_.DeviceCount);
  if (status != FT_OK) {
    ReportFTError("FT_GetDeviceInfoList", status);
  }
  return status;
}

std::string InterfaceLink::DeviceDump() const {
  std::string dump = "Stevilo portov: " + std::to_string(state_.DeviceCount) + "\r\n\r\n";
  for (std::size_t i = 0; i < state_.DeviceInfoList.size(); ++i) {
    const FT_Device_Info_Node& node = state_.DeviceInfoList[i];
    dump += "Port " + std::to_string(i) + ":\r\n";
    dump += FieldText(node.Description) + " .... Description\r\n";
    dump += std::to_string(node.DeviceHandle) + " .... DeviceHandle\r\n";
    dump += std::to_string(node.DeviceType) + " .... DeviceType\r\n";
    dump += std::to_string(node.Flags) + " .... Flags\r\n";
    dump += std::to_string(node.ID) + " .... ID\r\n";
    dump += std::to_string(node.LocID) + " .... LocID\r\n";
    dump += FieldText(node.SerialNumber) + " .... SerialNumber\r\n";
    dump += "\r\n";
  }
  return dump;
}

void InterfaceLink::ListDevices(bool show) {
  // The count must come first, since the fetch allocates by it. ConnectInterface and ConnectEntry
  // work on the list left here and do not refresh it themselves.
  RefreshDeviceCount();
  FetchDeviceInfoList();
  if (show) {
    dialogs_.ShowPlain(DeviceDump());
  }
}

// Expects a device list already fetched. A false result does not mean that no box is open, since
// set-up can fail after the opening; FTHandle tells that.
bool InterfaceLink::ConnectInterface() {
  // Both passes run only while this is zero, and OpenEntry sets it on success, which is what ends
  // them.
  state_.FTHandle = 0;
  state_.SettingsFile = SettingsPath();
  const platform::IniSettingsFile settings = Settings();
  state_.LastOpenedSerial = settings.ReadString(kPortOptionsSection, kLastOpenedKey, "");
  const std::string wanted = state_.LastOpenedSerial;
  bool setUpComplete = false;

  // First the box used last, then any box. Each pass ends with the first box
  // it opens: two entries can decode to the same serial text, and opening
  // the second too would leave the first open, unused and locked.
  for (std::size_t i = 0; state_.FTHandle == 0 && i < state_.DeviceInfoList.size(); ++i) {
    const FT_Device_Info_Node& node = state_.DeviceInfoList[i];
    // A non-zero DeviceHandle marks an entry that already has a handle, so it is passed over. The
    // serial is compared in its decoded form, the same form in which it was saved.
    if (!IsInterfaceBox(node) || FieldText(node.SerialNumber) != wanted || node.DeviceHandle != 0) {
      continue;
    }
    if (!OpenFoundBox(i)) {
      continue;
    }
    setUpComplete = RunLinkSetUp(state_.DeviceInfoList[i].DeviceHandle) || setUpComplete;
  }

  for (std::size_t i = 0; state_.FTHandle == 0 && i < state_.DeviceInfoList.size(); ++i) {
    const FT_Device_Info_Node& node = state_.DeviceInfoList[i];
    if (!IsInterfaceBox(node) || node.DeviceHandle != 0) {
      continue;
    }
    if (!OpenFoundBox(i)) {
      continue;
    }
    // Reached only when the remembered box was not opened. The new serial is saved before the
    // set-up runs, so the box is remembered even if its set-up fails.
    state_.LastOpenedSerial = FieldText(state_.DeviceInfoList[i].SerialNumber);
    settings.WriteString(kPortOptionsSection, kLastOpenedKey, state_.LastOpenedSerial);
    setUpComplete = RunLinkSetUp(state_.DeviceInfoList[i].DeviceHandle) || setUpComplete;
  }
  return setUpComplete;
}

bool InterfaceLink::ConnectEntry(std::size_t index) {
  state_.FTHandle = 0;
  // The index is checked first because OpenEntry uses at(), which throws when it is out of range.
  if (index >= state_.DeviceInfoList.size() || !OpenFoundBox(index)) {
    return false;
  }
  return RunLinkSetUp(state_.DeviceInfoList[index].DeviceHandle);
}

// Changes only the stored values; RunLinkSetUp hands them to the driver, so call this before
// connecting.
void InterfaceLink::UseBoxCharacteristics(SharedState& state) {
  state.LinkBaudRate = 250000;
  state.LinkWordLength = 8;
  state.LinkStopBits = 2;
  state.LinkParity = 0;
}

// Needs OpenEntry to have succeeded first: the driver calls here use `handle`, but the time-outs,
// parameters and power query go through FTHandle. Refused data characteristics are reported and
// the set-up goes on; only a refused baud rate ends it with false.
bool InterfaceLink::RunLinkSetUp(FT_HANDLE handle) {
  FT_STATUS status = driver_.SetDataCharacteristics(handle, state_.LinkWordLength,
                                                    state_.LinkStopBits, state_.LinkParity);
  if (status != FT_OK) {
    ReportFTError("FT_SetDataCharacteristics", status);
  }
  status = driver_.SetBaudRate(handle, static_cast<std::uint32_t>(state_.LinkBaudRate));
  if (status != FT_OK) {
    // The box stays open: the poll cycle treats it as connected.
    ReportFTError("FT_SetBaudRate", status);
    return false;
  }
  SetLinkTimeouts(state_.LinkTimeout, state_.LinkTimeout);
  SetInterfaceParameters(15, 0);
  // Asked last, once speed and time-outs are in place, as it needs an answer from the box. No
  // answer counts as not powered.
  state_.ChipPowered = QueryPower();
  return true;
}

bool InterfaceLink::OpenFoundBox(std::size_t index) {
  const OpenOutcome outcome = OpenEntry(index);
  // OpenEntry reports nothing for missing access rights, so this is the only message; for Failed
  // it has already shown the driver's error, and the plain text follows it.
  if (outcome == OpenOutcome::NoAccess) {
    // Nothing the user can do in the program: say what to do outside it.
    const FT_Device_Info_Node& node = state_.DeviceInfoList[index];
    dialogs_.ShowError("No access to the Orvexa interface " + BoxName(node) +
                       ": install the udev rule (see README).");
  } else if (outcome == OpenOutcome::Failed) {
    dialogs_.ShowPlain("Port can not be opened");
  }
  return outcome == OpenOutcome::Opened;
}

// Opens without the link set-up, and shows no message when access is denied.
bool InterfaceLink::OpenDevice(std::size_t index) {
  return OpenEntry(index) == OpenOutcome::Opened;
}

InterfaceLink::OpenOutcome InterfaceLink::OpenEntry(std::size_t index) {
  FT_Device_Info_Node& node = state_.DeviceInfoList.at(index);
  // One byte more than the field and zeroed, so a serial that fills the field still ends in zero.
  // The raw bytes are passed, not FieldText, whose replacement characters would no longer match
  // the device.
  char serial[sizeof(node.SerialNumber) + 1] = {};
  std::memcpy(serial, node.SerialNumber, sizeof(node.SerialNumber));

  FT_STATUS status = driver_.OpenEx(serial, FT_OPEN_BY_SERIAL_NUMBER, &node.DeviceHandle);
  if (status == FT_NO_ACCESS_RIGHTS) {
    node.DeviceHandle = 0;
    return OpenOutcome::NoAccess;
  }
  if (status != FT_OK) {
    node.DeviceHandle = 0;
    ReportFTError("Open_USB_Device_By_Serial_Number", status);
    return OpenOutcome::Failed;
  }
  status = driver_.SetLatencyTimer(node.DeviceHandle, kLatencyTimerMs);
  // A failed latency timer is reported but tolerated, unlike a failed bit mode below, which gives
  // the box back.
  if (status != FT_OK) {
    ReportFTError("FT_SetLatencyTimer ", status);
  }
  status = driver_.SetBitMode(node.DeviceHandle, 0, 0);
  if (status != FT_OK) {
    ReportFTError("FT_SetBitMode ", status);
    // Opened but unusable: give the device back rather than keep it locked.
    ForgetHandle(node.DeviceHandle);
    node.DeviceHandle = 0;
    return OpenOutcome::Failed;
  }
  // Bytes still counted from an earlier link must not precede the first command. FTHandle is set
  // only now, so a failed opening leaves it as it was and the search can go on.
  state_.TxCount = 0;
  state_.FTHandle = node.DeviceHandle;
  return OpenOutcome::Opened;
}

void InterfaceLink::CloseInterface() {
  if (state_.FTHandle == 0) {
    return;
  }
  const FT_STATUS status = driver_.Close(state_.FTHandle);
  if (status != FT_OK) {
    ReportFTError("FT_Close", status);
  }
}

// Closes without reporting, for handles given up after a failure. It clears no stored copy, so the
// caller must zero its own.
void InterfaceLink::ForgetHandle(FT_HANDLE handle) {
  driver_.Close(handle);
}

}  // namespace orvexa::link
