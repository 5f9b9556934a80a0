/*
 * Fills in a capture's header from the running program, the system and the clock, and reads the
 * header's form of time text back into milliseconds. The reading checks the text's shape first,
 * then the ranges of its fields, and only then computes.
 */
#include "capture/CaptureHeader.h"

#include <chrono>
#include <utility>

#include "platform/IsoTime.h"
#include "platform/ProgramVersion.h"

#ifndef _WIN32
#include <sys/utsname.h>
#endif

namespace orvexa::capture {

CaptureHeader HeaderForThisProgram(std::string program, std::string driver,
                                   std::optional<std::vector<std::string>> commandLine) {
  // The format version and the prologue count keep their defaults here; CaptureDriver::Start sets
  // the count.
  CaptureHeader header;
  header.program = std::move(program);
  header.programVersion = platform::FormatFileVersion(platform::BuiltFileVersion());
  header.operatingSystem = OperatingSystemText();
  header.driver = std::move(driver);
  header.started = platform::IsoUtcText(platform::EpochMsNow());
  header.commandLine = std::move(commandLine);
  return header;
}

std::optional<std::int64_t> EpochMsOfUtcText(std::string_view text) {
  // "2024-05-01T12:34:56.789Z": digits where the form has them, and its
  // separators between.
  constexpr std::string_view kForm = "dddd-dd-ddTdd:dd:dd.dddZ";
  if (text.size() != kForm.size()) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < kForm.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    // In the form, "d" stands for a digit and other characters for themselves. Once this has
    // passed, the number reader below can take digits without checking them.
    if (kForm[i] == 'd' ? !digit : text[i] != kForm[i]) {
      return std::nullopt;
    }
  }
  const auto number = [text](std::size_t at, std::size_t length) {
    int value = 0;
    for (std::size_t i = at; i < at + length; ++i) {
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  using namespace std::chrono;
  const year_month_day date{year{number(0, 4)}, month{static_cast<unsigned>(number(5, 2))},
                            day{static_cast<unsigned>(number(8, 2))}};
  const int hours = number(11, 2);
  const int minutes = number(14, 2);
  const int seconds = number(17, 2);
  // The date check knows month lengths and leap years, so February 30 is refused; so is a leap
  // second written as 60.
  if (!date.ok() || hours > 23 || minutes > 59 || seconds > 59) {
    return std::nullopt;
  }
  // The units are written with their namespace because the local integers hide the short names.
  // "1970-01-02T00:00:01.500Z" gives 86,400,000 + 1,000 + 500 = 86,401,500.
  const sys_time<milliseconds> time = sys_days{date} + std::chrono::hours{hours} +
                                      std::chrono::minutes{minutes} +
                                      std::chrono::seconds{seconds} + milliseconds{number(20, 3)};
  return time.time_since_epoch().count();
}

std::string OperatingSystemText() {
#ifdef _WIN32
  return "Windows";
#else
  struct utsname names {};
  // A failed query still yields a text, so the header can be made regardless.
  if (uname(&names) != 0) {
    return "unknown";
  }
  return std::string(names.sysname) + " " + names.release;
#endif
}

}  // namespace orvexa::capture
