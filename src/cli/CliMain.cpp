// orvexa-cli: the interface box and its chip from the command line.
#include <atomic>
#include <csignal>
#include <ctime>
#include <iostream>
#include <memory>

#include "cli/CliEnvironment.h"
#include "ftdi/SystemDriver.h"
#include "platform/ExecutablePath.h"
#include "platform/SteadyClock.h"
#include "platform/VirtualClock.h"
#include "sim/DemoBox.h"
#include "sim/SimDriver.h"

namespace {

std::atomic<bool> stopRequested{false};

extern "C" void RequestStop(int) {
  stopRequested.store(true);
}

std::string IsoTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // Ctrl-C and a session's end stop a long run between two readouts, so the
  // supply is left as it was found and the box is closed.
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);

  // ORVEXA_VIRTUAL_TIME=1: the virtual box on virtual time, as fast as the
  // computer goes and never late, for the tests of scripts.
  const char* virtualTimeValue = std::getenv("ORVEXA_VIRTUAL_TIME");
  const bool virtualTime = virtualTimeValue != nullptr && std::string(virtualTimeValue) == "1";
  orvexa::platform::SteadyClock steadyClock;
  orvexa::platform::VirtualClock virtualClock;
  orvexa::platform::Clock& clock =
      virtualTime ? static_cast<orvexa::platform::Clock&>(virtualClock) : steadyClock;
  const std::filesystem::path folder =
      orvexa::platform::ExecutablePath(argc > 0 ? argv[0] : "orvexa-cli").parent_path();
  std::unique_ptr<orvexa::sim::SimDriver> virtualDriver;
  orvexa::ftdi::SystemDriver systemDriver;
  const char* environmentDriver = std::getenv(orvexa::ftdi::kDriverVariable);

  orvexa::cli::CliEnvironment environment{
      .out = std::cout,
      .err = std::cerr,
      .clock = clock,
      .chooseDriver = [&](const orvexa::cli::DriverRequest& request) -> orvexa::cli::DriverChoice {
        // The box used last is remembered where the matching window
        // program remembers it.
        if (request.virtualBox) {
          virtualDriver = std::make_unique<orvexa::sim::SimDriver>(clock);
          orvexa::cli::ApplyBench(request.bench, orvexa::sim::AddDemoBox(*virtualDriver));
          return {virtualDriver.get(), "",
                  orvexa::platform::LocateSettingsFile(folder / "orvexa-interface-demo")};
        }
        if (virtualTime) {
          return {nullptr, "ORVEXA_VIRTUAL_TIME=1 works with --virtual only", {}};
        }
        systemDriver = orvexa::ftdi::makeSystemDriver(
            request.kind.value_or(orvexa::ftdi::DefaultDriverKind()));
        return {systemDriver.driver.get(), systemDriver.problem,
                orvexa::platform::LocateSettingsFile(folder / "orvexa-interface")};
      },
      .stop = &stopRequested,
      .isoTimeNow = IsoTimeNow,
      .environmentDriver = environmentDriver != nullptr ? environmentDriver : "",
  };
  return orvexa::cli::RunCli(arguments, environment);
}
