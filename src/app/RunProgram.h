#pragma once

#include <string>

#include "app/RunApplication.h"

namespace orvexa::ftdi {
class FtDriver;
}  // namespace orvexa::ftdi
namespace orvexa::platform {
class Clock;
}  // namespace orvexa::platform

namespace orvexa::app {

struct ProgramOptions;

// A program's own driver and the clock its link runs on.
struct OwnDriver {
  ftdi::FtDriver& driver;
  platform::Clock& clock;
  // As a capture's header names it: "libftdi", "d2xx", "virtual".
  std::string name;
};

// The program as its options ask: on its own driver through a capture
// driver, so that its link can be captured (from the start with --capture,
// or from the Chart window); with --replay on a replay of the capture in the
// driver's place (`own` is then not used, and may be null), in real time,
// or with --fast on a virtual clock as fast as the computer goes. The
// replay follows the program's own timer, and when the program asks what
// the capture does not hold, it goes on with a virtual box set up from the
// capture, said once in the status line. Returns the exit code: 1, said on
// stderr, when the capture to replay cannot be read or the capture cannot be
// written.
int RunProgram(int& argc, char** argv, const ProgramOptions& programOptions, const OwnDriver* own,
               ApplicationOptions options);

}  // namespace orvexa::app
