/*
 * Compares two driver calls and puts one into words, picking for each kind the fields that are its
 * inputs. Results such as the status, a count or the bytes a Read returned take no part in either,
 * so a call not yet answered can be compared and described.
 */
#include "capture/CallComparison.h"

namespace orvexa::capture {

namespace {

// More than any request of the box; a longer write is shown by its start.
constexpr std::size_t kBytesShown = 16;

std::string BytesText(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  // A write of 20 bytes gives its first 16 and then "... (20 bytes)"; one of exactly 16 has no
  // tail.
  for (std::size_t i = 0; i < bytes.size() && i < kBytesShown; ++i) {
    text += i == 0 ? "" : " ";
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0xF];
  }
  if (bytes.size() > kBytesShown) {
    text += " ... (" + std::to_string(bytes.size()) + " bytes)";
  }
  return text.empty() ? "no bytes" : text;
}

}  // namespace

bool SameCall(const DriverCall& made, const DriverCall& captured, bool sameHandles) {
  // Kinds whose arguments all lie in the settings are decided here and reach the default below as
  // equal.
  if (made.kind != captured.kind || made.settings != captured.settings) {
    return false;
  }
  if (sameHandles && TakesHandle(made.kind) && made.handle != captured.handle) {
    return false;
  }
  switch (made.kind) {
    case CallKind::OpenEx:
      return made.serialNumber == captured.serialNumber && made.flags == captured.flags;
    case CallKind::GetDeviceInfoList:
    case CallKind::Read:
    case CallKind::WaitForQueue:
      return made.asked == captured.asked;
    case CallKind::Write:
      return made.bytes == captured.bytes;
    default:
      return true;
  }
}

std::string CallText(const DriverCall& call) {
  std::string text = std::string(CallName(call.kind)) + "(";
  // Stays empty until an argument is written, so that the first one has no comma before it.
  std::string separator;
  if (TakesHandle(call.kind)) {
    text += "handle " + std::to_string(call.handle);
    separator = ", ";
  }
  const auto names = SettingNames(call.kind);
  // Stops at the shorter of the two lists, so a call with fewer settings than names is not read
  // past its end.
  for (std::size_t i = 0; i < names.size() && i < call.settings.size(); ++i) {
    text += separator + std::string(names[i].name) + " " + std::to_string(call.settings[i]);
    separator = ", ";
  }
  switch (call.kind) {
    case CallKind::OpenEx:
      text += "\"" + call.serialNumber + "\", flags " + std::to_string(call.flags);
      break;
    case CallKind::GetDeviceInfoList:
      text += "room for " + std::to_string(call.asked);
      break;
    case CallKind::Read:
      text += separator + std::to_string(call.asked) + " bytes";
      break;
    case CallKind::WaitForQueue:
      text += separator + std::to_string(call.asked) + " bytes, " + std::to_string(call.timeoutMs) +
              " ms";
      break;
    case CallKind::Write:
      text += ": " + BytesText(call.bytes);
      break;
    default:
      break;
  }
  return text + ")";
}

}  // namespace orvexa::capture
