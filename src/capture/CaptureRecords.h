#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "capture/CaptureHeader.h"
#include "capture/DriverCall.h"
#include "capture/JsonValue.h"

namespace orvexa::capture {

// What the header's "format" says of every capture file.
inline constexpr const char* kFormatName = "orvexa-capture";

// Why a capture ended, when it ended on purpose; a capture cut short (the
// program killed, the computer switched off) has no end line.
enum class EndReason { Closed, SizeLimit };

struct CaptureEnd {
  std::int64_t atUs = 0;
  EndReason reason = EndReason::Closed;
  bool operator==(const CaptureEnd&) const = default;
};

// The lines of a capture file, each one JSON object and a line end
// (docs/capture-format.md).
std::string HeaderLine(const CaptureHeader& header);
std::string CallLine(const DriverCall& call);
std::string EndLine(const CaptureEnd& end);

// The kind of a line, told by the key it holds: "format", "call" or "end".
enum class LineKind { Header, Call, End, Unknown };
LineKind KindOfLine(const JsonValue& line);

// A line taken apart; nothing, with what is wrong in `error`, when a field
// is missing or out of range.
std::optional<CaptureHeader> HeaderFrom(const JsonValue& line, std::string* error);
std::optional<DriverCall> CallFrom(const JsonValue& line, std::string* error);
std::optional<CaptureEnd> EndFrom(const JsonValue& line, std::string* error);

}  // namespace orvexa::capture
