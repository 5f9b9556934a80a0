#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ftdi/FtDeviceInfoNode.h"
#include "ftdi/FtStatus.h"
#include "sim/SimDriver.h"

namespace orvexa::capture {

// The driver calls a capture holds: the seam's thirteen calls and the wait,
// as the virtual driver names them.
using CallKind = sim::FtCall;

// The call's name as the capture file spells it: "OpenEx", "Write", ...
std::string_view CallName(CallKind kind);
std::optional<CallKind> CallNamed(std::string_view name);

// A call that starts something the program chose to do: a device list, an
// open, a set-up, a request to the box, a close. The others (the list's
// entries, queue polls and waits, reads, purges) follow from such a call.
bool IsRequest(CallKind kind);
// Whether the call is made on an open handle.
bool TakesHandle(CallKind kind);

// The names under which a capture keeps the values of a set-up call or of
// Purge (DriverCall::settings), in the call's order, with the largest value
// each takes; none for the other calls.
struct SettingName {
  std::string_view name;
  std::uint32_t max = 0;
};
std::span<const SettingName> SettingNames(CallKind kind);

// One entry of a device list as the driver gave it. The two texts are the
// field's bytes up to its first zero byte (all of it when it has none).
struct DeviceEntry {
  std::uint32_t flags = 0;
  std::uint32_t type = 0;
  std::uint32_t id = 0;
  std::uint32_t location = 0;
  std::string serialNumber;
  std::string description;
  FT_HANDLE handle = 0;

  static DeviceEntry From(const FT_Device_Info_Node& node);
  FT_Device_Info_Node Node() const;
  bool operator==(const DeviceEntry&) const = default;
};

// One driver call: when it started and how long it took, on the capture's
// monotonic clock in microseconds from the capture's start, what the program
// passed and what the driver gave back. The fields a call does not have stay
// empty; outputs are kept only when the call returned FT_OK, since a driver
// that fails leaves them as they were.
struct DriverCall {
  std::uint64_t number = 0;  // from 1, in the order the calls returned
  std::int64_t startUs = 0;
  std::int64_t durationUs = 0;
  CallKind kind = CallKind::CreateDeviceInfoList;
  FT_STATUS status = FT_OK;
  // The handle the call was made on; OpenEx: the handle it gave.
  FT_HANDLE handle = 0;

  // Arguments.
  std::string serialNumber;  // OpenEx
  std::uint32_t flags = 0;   // OpenEx
  // GetDeviceInfoList: the entries the program has room for; Read: the
  // bytes asked for; WaitForQueue: the bytes waited for.
  std::uint32_t asked = 0;
  std::uint32_t timeoutMs = 0;  // WaitForQueue
  // The set-up calls' values in the order the call takes them (latency;
  // mask, mode; word length, stop bits, parity; baud rate; read, write
  // time-out), and Purge's mask.
  std::vector<std::uint32_t> settings;
  // Write: the bytes handed to the driver; Read: the bytes it gave.
  std::vector<std::uint8_t> bytes;

  // Results.
  // CreateDeviceInfoList: the devices; GetDeviceInfoList: the entries
  // filled; Write: the bytes written; GetQueueStatus and WaitForQueue: the
  // bytes waiting.
  std::uint32_t count = 0;
  std::vector<DeviceEntry> devices;  // GetDeviceInfoList
  // OpenEx: the listed entry's description and USB location, when the last
  // device list held the serial number opened.
  std::optional<std::string> openedDescription;
  std::optional<std::uint32_t> openedLocation;

  std::int64_t EndUs() const { return startUs + durationUs; }
  bool operator==(const DriverCall&) const = default;
};

// The box a capture talked to, as its first successful open names it.
struct CapturedBox {
  std::string serialNumber;
  std::string description;
  std::optional<std::uint32_t> location;
};

std::optional<CapturedBox> FirstOpenedBox(std::span<const DriverCall> calls);

}  // namespace orvexa::capture
