// Taking the lines of a capture file apart.
#include <limits>

#include "capture/CaptureRecords.h"

namespace orvexa::capture {

namespace {

// For numbers with no tighter bound than 64 bits.
constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();
// Times past about thirty years are no capture's: the bound keeps every sum
// of a start and a duration far from overflowing.
constexpr std::uint64_t kMaxTimeUs = 1'000'000'000'000'000;

// The value of a hex digit in either case, or -1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// Takes two digits for each byte: "c3" gives 12 * 16 + 3, or 195. An odd length or any other
// character gives nothing; an empty text gives no bytes, which is not an error.
std::optional<std::string> FromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) {
    return std::nullopt;
  }
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]);
    const int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

// Reads the fields of one object; the first thing wrong goes to `error`.
class Fields {
 public:
  Fields(const JsonValue& object, std::string* error) : object_(object), error_(error) {}

  bool Has(std::string_view key) const { return object_.Member(key) != nullptr; }

  // Without a `max` the bound is that of the type of `out`, so 70000 is refused for a 16-bit
  // field. A caller's own `max` must fit that type too, or the cast would cut the number. `out` is
  // written only on success.
  template <typename Number>
  bool Unsigned(std::string_view key, Number& out,
                std::uint64_t max = std::numeric_limits<Number>::max()) {
    const JsonValue* value = Required(key);
    if (value == nullptr) {
      return false;
    }
    const std::optional<std::uint64_t> number = value->Unsigned(max);
    if (!number) {
      return Fail("\"" + std::string(key) + "\" is not a whole number from 0 to " +
                  std::to_string(max));
    }
    out = static_cast<Number>(*number);
    return true;
  }

  // The bound is far below the largest signed value, so the cast keeps the number. A start and a
  // duration add up to at most 2 * 10^15.
  bool Time(std::string_view key, std::int64_t& out) {
    const JsonValue* value = Required(key);
    if (value == nullptr) {
      return false;
    }
    const std::optional<std::uint64_t> number = value->Unsigned(kMaxTimeUs);
    if (!number) {
      return Fail("\"" + std::string(key) + "\" is not a time in microseconds");
    }
    out = static_cast<std::int64_t>(*number);
    return true;
  }

  bool String(std::string_view key, std::string& out) {
    const JsonValue* value = Required(key);
    if (value == nullptr) {
      return false;
    }
    return StringValue(*value, key, out);
  }

  // A text kept as "<key>" when it is UTF-8 and as "<key>_hex" when not.
  bool TextOrHex(std::string_view key, std::string& out) {
    const std::string hexKey = std::string(key) + "_hex";
    // The hex form is looked for first and wins if a record has both. If neither is there, the
    // error names the plain key.
    if (Has(hexKey)) {
      std::string hex;
      return String(hexKey, hex) && HexValue(hex, hexKey, out);
    }
    return String(key, out);
  }

  bool Bytes(std::string_view key, std::vector<std::uint8_t>& out) {
    std::string hex;
    std::string bytes;
    if (!String(key, hex) || !HexValue(hex, key, bytes)) {
      return false;
    }
    out.assign(bytes.begin(), bytes.end());
    return true;
  }

  // Reports a missing key itself, so callers only have to stop on null.
  const JsonValue* Required(std::string_view key) {
    const JsonValue* value = object_.Member(key);
    if (value == nullptr) {
      Fail("the record has no \"" + std::string(key) + "\"");
    }
    return value;
  }

  // Always returns false, so that a check can end in `return Fail(...)`. Only an empty `error` is
  // filled: a caller that passes in a string with text in it gets no new message.
  bool Fail(std::string what) {
    if (error_ != nullptr && error_->empty()) {
      *error_ = std::move(what);
    }
    return false;
  }

  // Takes the value and not its key, so that it also serves the elements of an array; `key` is
  // only for the message.
  bool StringValue(const JsonValue& value, std::string_view key, std::string& out) {
    if (value.type != JsonValue::Type::String) {
      return Fail("\"" + std::string(key) + "\" is not a text");
    }
    out = value.text;
    return true;
  }

  bool HexValue(std::string_view hex, std::string_view key, std::string& out) {
    std::optional<std::string> bytes = FromHex(hex);
    if (!bytes) {
      return Fail("\"" + std::string(key) + "\" is not bytes in hex");
    }
    out = std::move(*bytes);
    return true;
  }

 private:
  // Only a reference: the parsed line must outlive this reader.
  const JsonValue& object_;
  // May be null, when the caller wants no message.
  std::string* error_;
};

bool EntryFrom(const JsonValue& value, DeviceEntry& entry, std::string* error) {
  if (value.type != JsonValue::Type::Object) {
    if (error != nullptr) {
      *error = "an entry of \"list\" is not an object";
    }
    return false;
  }
  Fields fields(value, error);
  // The chain stops at the first field that fails, so the message is about that one.
  return fields.Unsigned("flags", entry.flags) && fields.Unsigned("type", entry.type) &&
         fields.Unsigned("id", entry.id) && fields.Unsigned("location", entry.location) &&
         fields.TextOrHex("serial", entry.serialNumber) &&
         fields.TextOrHex("description", entry.description) &&
         fields.Unsigned("handle", entry.handle);
}

// Needs `call.asked`, which `ArgumentsFrom` has set by then. `fields` and the entries write to the
// same error text.
bool ListFrom(Fields& fields, DriverCall& call, std::string* error) {
  const JsonValue* list = fields.Required("list");
  if (list == nullptr) {
    return false;
  }
  if (list->type != JsonValue::Type::Array) {
    return fields.Fail("\"list\" is not an array");
  }
  // Fewer entries than asked for are fine.
  if (list->items.size() > call.asked) {
    return fields.Fail("the list holds more entries than were asked for");
  }
  for (const JsonValue& item : list->items) {
    DeviceEntry entry;
    if (!EntryFrom(item, entry, error)) {
      return false;
    }
    call.devices.push_back(std::move(entry));
  }
  return true;
}

// Reads what the program passed to the driver. It is in the record even when the call failed, so
// this runs before the status is looked at.
bool ArgumentsFrom(Fields& fields, DriverCall& call) {
  if (TakesHandle(call.kind) && !fields.Unsigned("handle", call.handle)) {
    return false;
  }
  // The values are stored in the order of `SettingNames`, and that order alone tells which is
  // which. Each has its own upper bound.
  for (const SettingName& setting : SettingNames(call.kind)) {
    std::uint32_t value = 0;
    if (!fields.Unsigned(setting.name, value, setting.max)) {
      return false;
    }
    call.settings.push_back(value);
  }
  switch (call.kind) {
    case CallKind::GetDeviceInfoList:
      return fields.Unsigned("asked", call.asked);
    case CallKind::OpenEx:
      return fields.TextOrHex("serial", call.serialNumber) && fields.Unsigned("flags", call.flags);
    case CallKind::Read:
      return fields.Unsigned("to_read", call.asked);
    // The bytes of a write are an argument, while those of a read are a result and are left to
    // `ResultsFrom`.
    case CallKind::Write:
      return fields.Bytes("bytes", call.bytes);
    case CallKind::WaitForQueue:
      return fields.Unsigned("count", call.asked) && fields.Unsigned("timeout_ms", call.timeoutMs);
    default:
      return true;
  }
}

// Reads what the driver gave back. It runs only for calls that succeeded; a failed call's record
// needs none of these fields.
bool ResultsFrom(Fields& fields, DriverCall& call, std::string* error) {
  switch (call.kind) {
    case CallKind::CreateDeviceInfoList:
      return fields.Unsigned("devices", call.count);
    case CallKind::GetDeviceInfoList:
      return fields.Unsigned("filled", call.count) && ListFrom(fields, call, error);
    case CallKind::OpenEx: {
      if (!fields.Unsigned("handle", call.handle)) {
        return false;
      }
      // Description and location are optional. When the record lacks them, the call's fields stay
      // unset, which is different from an empty text or a 0; when they are there, they must be
      // valid.
      if (fields.Has("description") || fields.Has("description_hex")) {
        std::string description;
        if (!fields.TextOrHex("description", description)) {
          return false;
        }
        call.openedDescription = std::move(description);
      }
      if (fields.Has("location")) {
        std::uint32_t location = 0;
        if (!fields.Unsigned("location", location)) {
          return false;
        }
        call.openedLocation = location;
      }
      return true;
    }
    case CallKind::Read:
      if (!fields.Bytes("bytes", call.bytes)) {
        return false;
      }
      // Holds because `to_read` was stored in `asked` before.
      if (call.bytes.size() > call.asked) {
        return fields.Fail("the read got more bytes than it asked for");
      }
      // The record has no count for a read, so it is taken from the bytes.
      call.count = static_cast<std::uint32_t>(call.bytes.size());
      return true;
    case CallKind::Write:
      return fields.Unsigned("written", call.count);
    case CallKind::GetQueueStatus:
    case CallKind::WaitForQueue:
      return fields.Unsigned("rx", call.count);
    default:
      return true;
  }
}

}  // namespace

// Checks the format name and then the version before anything else, so that a foreign file or
// another version gets a message about that and not about some missing field.
std::optional<CaptureHeader> HeaderFrom(const JsonValue& line, std::string* error) {
  Fields fields(line, error);
  CaptureHeader header;
  std::string format;
  if (!fields.String("format", format)) {
    return std::nullopt;
  }
  if (format != kFormatName) {
    fields.Fail("the file is no capture: its format is \"" + format + "\"");
    return std::nullopt;
  }
  if (!fields.Unsigned("version", header.version, kMaxU64)) {
    return std::nullopt;
  }
  if (header.version != CaptureHeader::kFormatVersion) {
    fields.Fail("the capture's format version is " + std::to_string(header.version) +
                "; this program reads version " + std::to_string(CaptureHeader::kFormatVersion));
    return std::nullopt;
  }
  if (!fields.TextOrHex("program", header.program) ||
      !fields.TextOrHex("program_version", header.programVersion) ||
      !fields.TextOrHex("os", header.operatingSystem) ||
      !fields.TextOrHex("driver", header.driver) || !fields.TextOrHex("started", header.started)) {
    return std::nullopt;
  }
  // The suffix applies to the whole array: either all arguments are in hex or none is. A header
  // without either key is accepted.
  const bool hex = fields.Has("command_line_hex");
  if (hex || fields.Has("command_line")) {
    const std::string key = hex ? "command_line_hex" : "command_line";
    // Not null, as one of the two keys was just found.
    const JsonValue* array = fields.Required(key);
    if (array->type != JsonValue::Type::Array) {
      fields.Fail("\"" + key + "\" is not an array");
      return std::nullopt;
    }
    std::vector<std::string> arguments;
    for (const JsonValue& item : array->items) {
      std::string argument;
      // The hex is passed as a copy because `argument` is also where the decoded bytes go.
      if (!fields.StringValue(item, key, argument) ||
          (hex && !fields.HexValue(std::string(argument), key, argument))) {
        return std::nullopt;
      }
      arguments.push_back(std::move(argument));
    }
    header.commandLine = std::move(arguments);
  }
  // Optional: without it the header keeps its default, but a bad value is still an error.
  if (fields.Has("prologue") && !fields.Unsigned("prologue", header.prologueCalls, kMaxU64)) {
    return std::nullopt;
  }
  return header;
}

// Reads a call in steps that build on each other: the name gives the kind, the kind decides which
// arguments to read, and the status decides whether there are results. A call that fails halfway
// is dropped whole.
std::optional<DriverCall> CallFrom(const JsonValue& line, std::string* error) {
  Fields fields(line, error);
  DriverCall call;
  std::string name;
  if (!fields.Unsigned("n", call.number, kMaxU64) || !fields.Time("t", call.startUs) ||
      !fields.Time("d", call.durationUs) || !fields.String("call", name)) {
    return std::nullopt;
  }
  const std::optional<CallKind> kind = CallNamed(name);
  if (!kind) {
    fields.Fail("unknown call \"" + name + "\"");
    return std::nullopt;
  }
  call.kind = *kind;
  // `kind` must be set before this, as `ArgumentsFrom` chooses the fields by it.
  if (!ArgumentsFrom(fields, call) || !fields.Unsigned("status", call.status)) {
    return std::nullopt;
  }
  if (call.status == FT_OK && !ResultsFrom(fields, call, error)) {
    return std::nullopt;
  }
  return call;
}

// Reads the line that closes a capture. A reason other than the two known ones is refused, not
// mapped to a default.
std::optional<CaptureEnd> EndFrom(const JsonValue& line, std::string* error) {
  Fields fields(line, error);
  CaptureEnd end;
  std::string reason;
  if (!fields.String("end", reason) || !fields.Time("t", end.atUs)) {
    return std::nullopt;
  }
  if (reason == "closed") {
    end.reason = EndReason::Closed;
  } else if (reason == "size_limit") {
    end.reason = EndReason::SizeLimit;
  } else {
    fields.Fail("unknown end \"" + reason + "\"");
    return std::nullopt;
  }
  return end;
}

}  // namespace orvexa::capture
