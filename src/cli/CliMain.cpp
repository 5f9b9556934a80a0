// orvexa-cli: the interface box and its chip from the command line.
#include <atomic>
#include <csignal>
#include <iostream>
#include <memory>

#include "cli/CliEnvironment.h"
#include "cli/DescriptorOutput.h"
#include "cli/WallClockOn.h"
#include "ftdi/SystemDriver.h"
#include "platform/ExecutablePath.h"
#include "platform/IsoTime.h"
#include "platform/SteadyClock.h"
#include "platform/VirtualClock.h"
#include "sim/DemoBox.h"
#include "sim/SimDriver.h"

namespace {

std::atomic<bool> stopRequested{false};

extern "C" void RequestStop(int) {
  stopRequested.store(true);
}

// Every way the process is asked to end (Ctrl-C, a shutdown's SIGTERM, the
// terminal or SSH session gone, the reader of a pipe gone) only asks the run
// to stop: the exchange under way finishes, the supply is put back as found
// and the box closed. A write to a pipe whose reader has gone then fails
// with EPIPE rather than killing the process.
void CatchStopSignals() {
#ifdef _WIN32
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
#ifdef SIGBREAK
  std::signal(SIGBREAK, RequestStop);  // Ctrl-Break
#endif
#else
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    sigaction(signal, &action, nullptr);
  }
#endif
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  CatchStopSignals();
  orvexa::cli::DescriptorOutput stdoutBuffer(1);
  std::ostream out(&stdoutBuffer);

  // ORVEXA_VIRTUAL_TIME=1: the virtual box or a replay on virtual time, as
  // fast as the computer goes and never late, for the tests of scripts (and
  // --fast for one run).
  const char* virtualTimeValue = std::getenv("ORVEXA_VIRTUAL_TIME");
  const bool virtualTime = virtualTimeValue != nullptr && std::string(virtualTimeValue) == "1";
  orvexa::platform::SteadyClock steadyClock;
  orvexa::platform::VirtualClock virtualClock;
  orvexa::platform::Clock& clock =
      virtualTime ? static_cast<orvexa::platform::Clock&>(virtualClock) : steadyClock;
  // On virtual time the wall clock goes with it, so that a readout's
  // wall_time keeps step with its time_ms.
  const orvexa::cli::WallClockOn virtualWallClock(virtualClock, orvexa::platform::EpochMsNow());
  const std::filesystem::path folder =
      orvexa::platform::ExecutablePath(argc > 0 ? argv[0] : "orvexa-cli").parent_path();
  std::unique_ptr<orvexa::sim::SimDriver> virtualDriver;
  orvexa::ftdi::SystemDriver systemDriver;
  const char* environmentDriver = std::getenv(orvexa::ftdi::kDriverVariable);

  orvexa::cli::CliEnvironment environment{
      .out = out,
      .err = std::cerr,
      .clock = clock,
      .chooseDriver = [&](const orvexa::cli::DriverRequest& request) -> orvexa::cli::DriverChoice {
        // The box used last is remembered where the matching window
        // program remembers it.
        if (request.virtualBox) {
          virtualDriver = std::make_unique<orvexa::sim::SimDriver>(*request.clock);
          orvexa::cli::ApplyBench(request.bench, orvexa::sim::AddDemoBox(*virtualDriver));
          return {virtualDriver.get(), "",
                  orvexa::platform::LocateSettingsFile(folder / "orvexa-interface-demo")};
        }
        if (virtualTime) {
          return {nullptr, "ORVEXA_VIRTUAL_TIME=1 works with --virtual or --replay only", {}};
        }
        systemDriver = orvexa::ftdi::makeSystemDriver(
            request.kind.value_or(orvexa::ftdi::DefaultDriverKind()));
        return {systemDriver.driver.get(), systemDriver.problem,
                orvexa::platform::LocateSettingsFile(folder / "orvexa-interface")};
      },
      .stop = &stopRequested,
      .epochMsNow = virtualTime ? std::function<std::int64_t()>(
                                      [&virtualWallClock] { return virtualWallClock.EpochMs(); })
                                : orvexa::platform::EpochMsNow,
      .environmentDriver = environmentDriver != nullptr ? environmentDriver : "",
      .outError = [&stdoutBuffer] { return stdoutBuffer.Error(); },
      .fastClock = &virtualClock,
      .wrapLinkDriver = {},
  };
  return orvexa::cli::RunCli(arguments, environment);
}
