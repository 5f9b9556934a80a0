/*
 * Turns the text of a capture file into a Capture, or into one message for the first line that
 * breaks the format. ReadCapture loads the file whole and hands it to ParseCapture, which cuts it
 * into lines and parses each as JSON. TakeLine then checks the record against what the capture
 * already holds before adding it. Reading stops at the first failure and nothing read up to then
 * is handed out.
 */
#include "capture/CaptureReader.h"

#include <fstream>
#include <system_error>

#include "capture/JsonValue.h"

namespace orvexa::capture {

namespace {

// The capture in the reading stays empty, which is how a caller tells a failure from a success.
CaptureReading Failure(std::size_t line, const std::string& what) {
  CaptureReading reading;
  reading.errorLine = line;
  reading.error = "line " + std::to_string(line) + ": " + what;
  return reading;
}

// The record of one line added to the capture; an empty text, or what is
// wrong with it.
std::string TakeLine(const JsonValue& value, std::size_t number, Capture& capture) {
  std::string error;
  switch (KindOfLine(value)) {
    case LineKind::Header:
      if (number != 1) {
        return "a second header";
      }
      // The text is returned either way: it is the reason when there is no header, and must be
      // empty otherwise, since ParseCapture takes any text for a failure.
      if (std::optional<CaptureHeader> header = HeaderFrom(value, &error)) {
        capture.header = std::move(*header);
      }
      return error;
    case LineKind::Call: {
      std::optional<DriverCall> call = CallFrom(value, &error);
      if (!call) {
        return error;
      }
      // With two calls kept the next must be number 3; a second 2 or a 4 is refused.
      const std::uint64_t expected = capture.calls.size() + 1;
      if (call->number != expected) {
        return "call " + std::to_string(call->number) + " where call " + std::to_string(expected) +
               " should be";
      }
      // Equal start times pass. FollowingMatching ends its searches early on the strength of this
      // order.
      if (!capture.calls.empty() && call->startUs < capture.calls.back().startUs) {
        return "the call starts at " + std::to_string(call->startUs) +
               " us, before the call before it (" + std::to_string(capture.calls.back().startUs) +
               " us)";
      }
      capture.calls.push_back(std::move(*call));
      return {};
    }
    case LineKind::End: {
      std::optional<CaptureEnd> end = EndFrom(value, &error);
      if (!end) {
        return error;
      }
      if (!capture.calls.empty() && end->atUs < capture.calls.back().startUs) {
        return "the capture ends at " + std::to_string(end->atUs) +
               " us, before its last call started";
      }
      capture.end = *end;
      return {};
    }
    case LineKind::Unknown:
      break;
  }
  return "no record of a capture (it has none of \"format\", \"call\" and \"end\")";
}

}  // namespace

CaptureReading ParseCapture(std::string_view text) {
  if (text.empty()) {
    return Failure(1, "the file is empty");
  }
  Capture capture;
  std::size_t number = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    ++number;
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) {
      return Failure(number, "the line is cut off: the file ends inside it");
    }
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    // Lines ended with CR LF are accepted too; one that holds only the CR counts as empty.
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (line.empty()) {
      return Failure(number, "the line is empty");
    }
    if (capture.end) {
      return Failure(number, "a line after the capture's end");
    }
    std::string error;
    const std::optional<JsonValue> value = ParseJson(line, &error);
    if (!value) {
      return Failure(number, "not JSON: " + error);
    }
    if (number == 1 && KindOfLine(*value) != LineKind::Header) {
      return Failure(number, "the file does not start with a capture's header");
    }
    error = TakeLine(*value, number, capture);
    if (!error.empty()) {
      return Failure(number, error);
    }
  }
  // The end record is not required here: a capture whose last line is a whole call is read with
  // `end` empty.
  CaptureReading reading;
  reading.capture = std::move(capture);
  return reading;
}

CaptureReading ReadCapture(const std::filesystem::path& file) {
  CaptureReading unreadable;
  std::ifstream in(file, std::ios::binary);
  std::error_code code;
  if (!in) {
    unreadable.error =
        std::filesystem::exists(file, code) ? "the file cannot be read" : "the file does not exist";
    return unreadable;
  }
  std::string text;
  char chunk[1 << 16];
  // The last read usually comes up short and fails, yet its bytes count. A file of 70000 bytes
  // gives 65536, then 4464 from a failed read, then 0, which ends the loop.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) {
    unreadable.error = "the file cannot be read";
    return unreadable;
  }
  return ParseCapture(text);
}

}  // namespace orvexa::capture
