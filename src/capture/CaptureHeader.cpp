#include "capture/CaptureHeader.h"

#include <utility>

#include "platform/IsoTime.h"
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
  header.started = platform::IsoUtcText(platform::EpochMsNow());
  header.commandLine = std::move(commandLine);
  return header;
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
