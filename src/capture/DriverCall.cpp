/*
 * Holds what the capture code needs to know about each kind of driver call: its name in the file,
 * whether it begins an exchange, whether it takes a handle, and the names and limits of its
 * settings. The record writer and the matching ask these functions instead of keeping lists of
 * their own. It also converts device list entries between the driver's fixed fields and strings,
 * and finds the first box opened in a list of calls.
 */
#include "capture/DriverCall.h"

#include <algorithm>
#include <array>
#include <utility>

namespace orvexa::capture {

namespace {

// One table serves both directions, so CallNamed finds every name that CallName gives for a listed
// kind. A kind added to the driver needs a row here and a larger array size.
constexpr std::array<std::pair<CallKind, std::string_view>, 14> kNames{{
    {CallKind::CreateDeviceInfoList, "CreateDeviceInfoList"},
    {CallKind::GetDeviceInfoList, "GetDeviceInfoList"},
    {CallKind::OpenEx, "OpenEx"},
    {CallKind::SetLatencyTimer, "SetLatencyTimer"},
    {CallKind::SetBitMode, "SetBitMode"},
    {CallKind::SetDataCharacteristics, "SetDataCharacteristics"},
    {CallKind::SetBaudRate, "SetBaudRate"},
    {CallKind::SetTimeouts, "SetTimeouts"},
    {CallKind::GetQueueStatus, "GetQueueStatus"},
    {CallKind::Read, "Read"},
    {CallKind::Write, "Write"},
    {CallKind::Purge, "Purge"},
    {CallKind::Close, "Close"},
    {CallKind::WaitForQueue, "WaitForQueue"},
}};

// A field of four bytes holding A, B, zero, C gives "AB"; four bytes without a zero give all four,
// so the field needs no terminator.
template <std::size_t N>
std::string FieldBytes(const char (&field)[N]) {
  return {field, std::find(field, field + N, '\0')};
}

// Zeros go in first, so the rest of the field after a short text is defined. A text of N bytes or
// more fills the field and leaves no terminating zero.
template <std::size_t N>
void FillField(char (&field)[N], const std::string& text) {
  std::fill(field, field + N, '\0');
  std::copy_n(text.begin(), std::min(N, text.size()), field);
}

}  // namespace

std::string_view CallName(CallKind kind) {
  for (const auto& [named, name] : kNames) {
    if (named == kind) {
      return name;
    }
  }
  return "?";
}

std::optional<CallKind> CallNamed(std::string_view name) {
  for (const auto& [kind, named] : kNames) {
    if (named == name) {
      return kind;
    }
  }
  return std::nullopt;
}

// FollowingMatching ends an exchange at the next request. A kind not listed here counts as one, so
// a new kind of poll or read must be added to the list.
bool IsRequest(CallKind kind) {
  switch (kind) {
    case CallKind::GetDeviceInfoList:
    case CallKind::GetQueueStatus:
    case CallKind::Read:
    case CallKind::Purge:
    case CallKind::WaitForQueue:
      return false;
    default:
      return true;
  }
}

bool TakesHandle(CallKind kind) {
  return kind != CallKind::CreateDeviceInfoList && kind != CallKind::GetDeviceInfoList &&
         kind != CallKind::OpenEx;
}

// The arrays are static because the span only points at them and must stay valid after the return.
// Their order is that of DriverCall::settings, so changing it would put values under the wrong
// names.
std::span<const SettingName> SettingNames(CallKind kind) {
  static constexpr std::uint32_t kByte = 0xFF;
  static constexpr std::uint32_t kWord = 0xFFFFFFFF;
  static constexpr SettingName kLatency[] = {{"ms", kByte}};
  static constexpr SettingName kBitMode[] = {{"mask", kByte}, {"mode", kByte}};
  static constexpr SettingName kCharacteristics[] = {
      {"word_length", kByte}, {"stop_bits", kByte}, {"parity", kByte}};
  static constexpr SettingName kBaudRate[] = {{"baud", kWord}};
  static constexpr SettingName kTimeouts[] = {{"read_ms", kWord}, {"write_ms", kWord}};
  static constexpr SettingName kPurge[] = {{"mask", kWord}};
  switch (kind) {
    case CallKind::SetLatencyTimer:
      return kLatency;
    case CallKind::SetBitMode:
      return kBitMode;
    case CallKind::SetDataCharacteristics:
      return kCharacteristics;
    case CallKind::SetBaudRate:
      return kBaudRate;
    case CallKind::SetTimeouts:
      return kTimeouts;
    case CallKind::Purge:
      return kPurge;
    default:
      return {};
  }
}

// The values are given by position and must follow the order of DeviceEntry's members. Four
// neighbours have the same type, so two swapped ones would still compile.
DeviceEntry DeviceEntry::From(const FT_Device_Info_Node& node) {
  return DeviceEntry{node.Flags,
                     node.DeviceType,
                     node.ID,
                     node.LocID,
                     FieldBytes(node.SerialNumber),
                     FieldBytes(node.Description),
                     node.DeviceHandle};
}

// The way back from From. Bytes that followed the first zero in a text field were not kept and
// come back as zeros.
FT_Device_Info_Node DeviceEntry::Node() const {
  FT_Device_Info_Node node;
  node.Flags = flags;
  node.DeviceType = type;
  node.ID = id;
  node.LocID = location;
  FillField(node.SerialNumber, serialNumber);
  FillField(node.Description, description);
  node.DeviceHandle = handle;
  return node;
}

// Failed opens are passed over, and later successful ones are not looked at. The serial number is
// the one the program asked for. When no device list had named the box, the description is empty
// and the location has no value.
std::optional<CapturedBox> FirstOpenedBox(std::span<const DriverCall> calls) {
  for (const DriverCall& call : calls) {
    if (call.kind == CallKind::OpenEx && call.status == FT_OK) {
      return CapturedBox{call.serialNumber, call.openedDescription.value_or(""),
                         call.openedLocation};
    }
  }
  return std::nullopt;
}

}  // namespace orvexa::capture
