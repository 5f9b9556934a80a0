#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "cli/VirtualBench.h"
#include "ftdi/FtDriver.h"
#include "ftdi/SystemDriver.h"
#include "platform/Clock.h"
#include "platform/SettingsLocation.h"

namespace orvexa::cli {

// The exit codes of orvexa-cli.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailed = 1;  // the operation failed; the reason is on stderr
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNoBox = 3;
inline constexpr int kExitNoChip = 4;

// Which driver a run asks for.
struct DriverRequest {
  bool virtualBox = false;               // --virtual
  std::optional<ftdi::DriverKind> kind;  // --driver or ORVEXA_DRIVER; nothing: the default
  VirtualBench bench;                    // what the virtual box's chip is set to
};

// The driver a run talks through, and the settings file that remembers the
// box used last with it.
struct DriverChoice {
  ftdi::FtDriver* driver = nullptr;
  std::string problem;  // why the driver reaches no device, or empty
  platform::SettingsLocation settings;
};

// What a run of the command line works with: the streams, the clock the link
// runs on, the drivers, and the request to stop a long run (Ctrl-C).
struct CliEnvironment {
  std::ostream& out;  // data
  std::ostream& err;  // messages
  platform::Clock& clock;
  std::function<DriverChoice(const DriverRequest&)> chooseDriver;
  // Set from a signal handler; a long read ends cleanly when it is true.
  const std::atomic<bool>* stop = nullptr;
  // The time of day for the audit log, "2026-12-16T12:47:46Z".
  std::function<std::string()> isoTimeNow;
  // ORVEXA_DRIVER, or empty.
  std::string environmentDriver;
};

// Runs orvexa-cli with `arguments` (without the program name) and returns
// its exit code.
int RunCli(const std::vector<std::string>& arguments, CliEnvironment& environment);

}  // namespace orvexa::cli
