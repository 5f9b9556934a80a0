// Writing the lines of a capture file.
#include "capture/CaptureRecords.h"

#include "capture/JsonLine.h"

namespace orvexa::capture {

namespace {

std::string EntryObject(const DeviceEntry& entry) {
  return JsonLine()
      .Number("flags", entry.flags)
      .Number("type", entry.type)
      .Number("id", entry.id)
      .Number("location", entry.location)
      .TextOrHex("serial", entry.serialNumber)
      .TextOrHex("description", entry.description)
      .Number("handle", entry.handle)
      .Object();
}

// The array's size tells whether a comma is due: it is 1 while only the bracket is there. An empty
// list gives "[]".
std::string ListArray(const std::vector<DeviceEntry>& devices) {
  std::string array = "[";
  for (const DeviceEntry& entry : devices) {
    if (array.size() > 1) {
      array += ',';
    }
    array += EntryObject(entry);
  }
  return array + ']';
}

// The arguments, as every record of the call has them.
void AddArguments(JsonLine& line, const DriverCall& call) {
  // OpenEx is not among these calls, as its handle is a result. AddResults writes it under the
  // same key, so a record never has the key twice.
  if (TakesHandle(call.kind)) {
    line.Number("handle", call.handle);
  }
  const auto names = SettingNames(call.kind);
  // Names and values are paired by position, and the shorter of the two lists ends the loop.
  // SetBitMode with settings 255 and 2 gives "mask" 255 and "mode" 2; a call without setting names
  // adds nothing.
  for (std::size_t i = 0; i < names.size() && i < call.settings.size(); ++i) {
    line.Number(names[i].name, call.settings[i]);
  }
  switch (call.kind) {
    case CallKind::GetDeviceInfoList:
      line.Number("asked", call.asked);
      break;
    case CallKind::OpenEx:
      line.TextOrHex("serial", call.serialNumber).Number("flags", call.flags);
      break;
    case CallKind::Read:
      line.Number("to_read", call.asked);
      break;
    // The bytes of a Write are an argument and are kept even when the call fails. Those of a Read
    // are a result, written by AddResults under the same key.
    case CallKind::Write:
      line.Hex("bytes", call.bytes);
      break;
    case CallKind::WaitForQueue:
      line.Number("count", call.asked).Number("timeout_ms", call.timeoutMs);
      break;
    default:
      break;
  }
}

// The results, which only a call that succeeded has.
void AddResults(JsonLine& line, const DriverCall& call) {
  switch (call.kind) {
    case CallKind::CreateDeviceInfoList:
      line.Number("devices", call.count);
      break;
    case CallKind::GetDeviceInfoList:
      line.Number("filled", call.count).Raw("list", ListArray(call.devices));
      break;
    case CallKind::OpenEx:
      // CallLine calls this only for FT_OK, so a failed open leaves no handle in the file.
      line.Number("handle", call.handle);
      if (call.openedDescription) {
        line.TextOrHex("description", *call.openedDescription);
      }
      if (call.openedLocation) {
        line.Number("location", *call.openedLocation);
      }
      break;
    case CallKind::Read:
      line.Hex("bytes", call.bytes);
      break;
    case CallKind::Write:
      line.Number("written", call.count);
      break;
    case CallKind::GetQueueStatus:
    case CallKind::WaitForQueue:
      line.Number("rx", call.count);
      break;
    default:
      break;
  }
}

}  // namespace

std::string HeaderLine(const CaptureHeader& header) {
  JsonLine line;
  line.Text("format", kFormatName)
      .Number("version", header.version)
      .TextOrHex("program", header.program)
      .TextOrHex("program_version", header.programVersion)
      .TextOrHex("os", header.operatingSystem)
      .TextOrHex("driver", header.driver)
      .TextOrHex("started", header.started);
  if (header.commandLine) {
    // One pass over all arguments comes first, because the choice between text and hex holds for
    // the whole list and decides its key. With "a.bin" and one argument that is not UTF-8, both
    // are written as hex under "command_line_hex".
    bool utf8 = true;
    for (const std::string& argument : *header.commandLine) {
      utf8 = utf8 && IsUtf8(argument);
    }
    std::string array = "[";
    for (const std::string& argument : *header.commandLine) {
      if (array.size() > 1) {
        array += ',';
      }
      // An argument that is no UTF-8 (a file name in another encoding) makes
      // the whole list hex, so that each one comes back as it was.
      array += utf8 ? QuotedText(argument)
                    : '"' +
                          HexText({reinterpret_cast<const std::uint8_t*>(argument.data()),
                                   argument.size()}) +
                          '"';
    }
    line.Raw(utf8 ? "command_line" : "command_line_hex", array + ']');
  }
  // A count of zero is left out, so a header without the key stands for no prologue calls.
  if (header.prologueCalls > 0) {
    line.Number("prologue", header.prologueCalls);
  }
  return line.Line();
}

// The arguments go before the status and the results after it. Whatever the status, the record
// says what was asked of the driver; the results follow only for FT_OK, because the outputs of a
// failed call mean nothing.
std::string CallLine(const DriverCall& call) {
  JsonLine line;
  line.Number("n", call.number)
      .SignedNumber("t", call.startUs)
      .SignedNumber("d", call.durationUs)
      .Text("call", CallName(call.kind));
  AddArguments(line, call);
  line.Number("status", call.status);
  if (call.status == FT_OK) {
    AddResults(line, call);
  }
  return line.Line();
}

std::string EndLine(const CaptureEnd& end) {
  return JsonLine()
      .Text("end", end.reason == EndReason::SizeLimit ? "size_limit" : "closed")
      .SignedNumber("t", end.atUs)
      .Line();
}

// Only the presence of a key counts, not its value, and the first match decides: an object with
// both "format" and "call" is a header. JSON that is no object, such as a bare number, is Unknown,
// which the reader refuses.
LineKind KindOfLine(const JsonValue& line) {
  if (line.type != JsonValue::Type::Object) {
    return LineKind::Unknown;
  }
  if (line.Member("format") != nullptr) {
    return LineKind::Header;
  }
  if (line.Member("call") != nullptr) {
    return LineKind::Call;
  }
  if (line.Member("end") != nullptr) {
    return LineKind::End;
  }
  return LineKind::Unknown;
}

}  // namespace orvexa::capture
