#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "ftdi/SystemDriver.h"

namespace orvexa::app {

struct ProgramOptions {
  // Set by --driver, or else by ORVEXA_DRIVER: nothing when neither says.
  std::optional<ftdi::DriverKind> driver;
  // --capture FILE: the link captured from the program's start.
  std::filesystem::path captureFile;
  // --replay FILE: the program runs on a replay of this capture instead of
  // a driver.
  std::filesystem::path replayFile;
  // --fast, or ORVEXA_VIRTUAL_TIME=1, with --replay: the replay runs on a
  // virtual clock, as fast as the computer goes.
  bool fast = false;

  bool Replaying() const { return !replayFile.empty(); }
};

// What the environment says to both programs.
struct ProgramEnvironment {
  const char* driver = nullptr;       // ORVEXA_DRIVER
  const char* virtualTime = nullptr;  // ORVEXA_VIRTUAL_TIME

  static ProgramEnvironment Read();
};

// Takes the options both programs read out of argv, leaving the rest (the
// toolkit's own) in place: --driver libftdi|d2xx, --capture FILE, --replay
// FILE (also --name=VALUE), --fast and --help. The option wins over
// ORVEXA_DRIVER; a replay takes no driver, so ORVEXA_DRIVER is not looked at
// then. Returns the exit code when the program is to end at once: 0 after
// --help has printed `usage`, 2 after a usage error was reported on stderr
// (an unknown or missing driver name, an option without its file, --replay
// with --driver, --fast without --replay, --capture onto the file replayed).
std::optional<int> TakeProgramOptions(int& argc, char** argv, const ProgramEnvironment& environment,
                                      const std::string& usage, ProgramOptions& options);

// What --help says of the options and ORVEXA_DRIVER, for both programs'
// usage.
std::string ProgramOptionHelp();

// "libftdi" or "d2xx", as the option spells the driver.
std::string DriverName(ftdi::DriverKind kind);

}  // namespace orvexa::app
