#pragma once

#include <optional>
#include <string>

#include "ftdi/SystemDriver.h"

namespace orvexa::app {

struct ProgramOptions {
  // Set by --driver, or else by ORVEXA_DRIVER: nothing when neither says.
  std::optional<ftdi::DriverKind> driver;
};

// Takes the options both programs read out of argv, leaving the rest (the
// toolkit's own) in place: --driver libftdi|d2xx (also --driver=...) and
// --help. `environmentDriver` is the value of ORVEXA_DRIVER or null; the
// option wins over it. Returns the exit code when the program is to end at
// once: 0 after --help has printed `usage`, 2 after an unknown or missing
// driver name was reported on stderr.
std::optional<int> TakeProgramOptions(int& argc, char** argv, const char* environmentDriver,
                                      const std::string& usage, ProgramOptions& options);

// What --help says of --driver and ORVEXA_DRIVER, for both programs' usage.
std::string DriverOptionHelp();

}  // namespace orvexa::app
