#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvexa::capture {

// The first line of a capture: what made it, where and when.
struct CaptureHeader {
  static constexpr std::uint64_t kFormatVersion = 1;

  std::uint64_t version = kFormatVersion;
  std::string program;         // "orvexa-interface", "orvexa-cli", ...
  std::string programVersion;  // "1.4.0.0"
  std::string operatingSystem;
  std::string driver;   // the driver the capture wraps: "libftdi", "d2xx", "virtual", ...
  std::string started;  // the wall-clock time of the start, ISO 8601 in UTC
  // The program's arguments, the program's own name first, when it records
  // them (the command line does, so that its run can be made again).
  std::optional<std::vector<std::string>> commandLine;
  // How many of the first calls are a prologue: what the link last did
  // before a capture started in the middle of a session (see SessionMemory).
  std::uint64_t prologueCalls = 0;

  bool operator==(const CaptureHeader&) const = default;
};

// A header for this program now: its version, this operating system and the
// current time filled in.
CaptureHeader HeaderForThisProgram(std::string program, std::string driver,
                                   std::optional<std::vector<std::string>> commandLine = {});

// The time a text of platform::IsoUtcText's form
// ("2024-05-01T12:34:56.789Z") gives, in milliseconds since 1970; nothing
// when the text is not of that form or names no date.
std::optional<std::int64_t> EpochMsOfUtcText(std::string_view text);

// The operating system's name and release, e.g. "Linux 6.1.0-18-amd64".
std::string OperatingSystemText();

}  // namespace orvexa::capture
