#pragma once

#include <atomic>
#include <cstdint>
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
inline constexpr int kExitMismatch = 5;  // verify: the chip differs from the file
// Asked to end before the command was through (Ctrl-C, SIGTERM, SIGHUP,
// SIGPIPE, or stdout's reader gone), whichever it was: as a shell reports
// Ctrl-C.
inline constexpr int kExitInterrupted = 130;

// Which driver a run asks for.
struct DriverRequest {
  bool virtualBox = false;               // --virtual
  std::optional<ftdi::DriverKind> kind;  // --driver or ORVEXA_DRIVER; nothing: the default
  VirtualBench bench;                    // what the virtual box's chip is set to
  // The clock the run goes on, which the virtual box times its replies on.
  platform::Clock* clock = nullptr;
};

// The driver a run talks through, and the settings file that remembers the
// box used last with it.
struct DriverChoice {
  ftdi::FtDriver* driver = nullptr;
  std::string problem;  // why the driver reaches no device, or empty
  platform::SettingsLocation settings;
};

// What a run of the command line works with: the streams, the clock the link
// runs on, the drivers, and the request to stop (a signal).
struct CliEnvironment {
  std::ostream& out;  // data
  std::ostream& err;  // messages
  platform::Clock& clock;
  std::function<DriverChoice(const DriverRequest&)> chooseDriver;
  // Set from a signal handler; a run ends cleanly at its next step when it is
  // true.
  const std::atomic<bool>* stop = nullptr;
  // The wall-clock time, in milliseconds since 1970: the readouts' wall_time
  // and the audit log's times.
  std::function<std::int64_t()> epochMsNow;
  // ORVEXA_DRIVER, or empty.
  std::string environmentDriver;
  // Why the first write to `out` that failed did fail: an errno value, EPIPE
  // when the reader has gone (a closed pipe); 0 when not known.
  std::function<int()> outError;
  // The virtual clock a run with --fast goes on; null: `clock` is the only
  // one (it may be virtual already).
  platform::Clock* fastClock = nullptr;
  // Wraps the driver the link talks through, a replay's included; null:
  // none. A test puts a driver there that changes what the program sends.
  std::function<ftdi::FtDriver&(ftdi::FtDriver& driver)> wrapLinkDriver;
};

// Runs orvexa-cli with `arguments` (without the program name) and returns
// its exit code.
int RunCli(const std::vector<std::string>& arguments, CliEnvironment& environment);

}  // namespace orvexa::cli
