#include "capture/CaptureHeader.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "platform/ProgramVersion.h"

#ifndef _WIN32
#include <sys/utsname.h>
#endif

namespace orvexa::capture {

CaptureHeader HeaderForThisProgram(std::string program, std::string driver,
                                   std::optional<std::vector<std::string>> commandLine) {
  CaptureHeader header;
  header.program = std::move(program);
  header.programVersion = platform::FormatFileVersion(platform::BuiltFileVersion());
  header.operatingSystem = OperatingSystemText();
  header.driver = std::move(driver);
  const auto now =
      std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
  header.started = UtcTimeText(now.time_since_epoch().count());
  header.commandLine = std::move(commandLine);
  return header;
}

std::string UtcTimeText(std::int64_t epochMs) {
  using namespace std::chrono;
  const sys_time<milliseconds> time{milliseconds{epochMs}};
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss<milliseconds> clock{time - day};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int{date.year()},
                unsigned{date.month()}, unsigned{date.day()},
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()),
                static_cast<int>(clock.subseconds().count()));
  return text;
}

std::string OperatingSystemText() {
#ifdef _WIN32
  return "Windows";
#else
  struct utsname names {};
  if (uname(&names) != 0) {
    return "unknown";
  }
  return std::string(names.sysname) + " " + names.release;
#endif
}

}  // namespace orvexa::capture
