// orvexa-interface: the program on the FTDI devices attached to this computer,
// or on a replay of a capture in their place.
#include "app/ProgramOptions.h"
#include "app/RunProgram.h"
#include "app/TerminationSignals.h"
#include "ftdi/SystemDriver.h"
#include "mainwindow/USBtoOrvexa_Main.h"
#include "platform/ExecutablePath.h"
#include "platform/SteadyClock.h"

// Settles the command line first, then fills the application options, chooses what to run on and
// returns RunProgram's result as the exit code. The replay path returns before a system driver is
// made and passes null in its place. Otherwise the driver and the clock are locals that RunProgram
// works on through `own`, so they must stay alive until it returns.
int main(int argc, char** argv) {
  orvexa::app::ProgramOptions programOptions;
  const std::string usage =
      "usage: orvexa-interface [--driver libftdi|d2xx | --replay FILE [--fast]]\n"
      "                        [--capture FILE] [--help]\n"
      "Finds the Orvexa interface box among the FTDI USB devices and works with the\n"
      "chip behind it.\n" +
      orvexa::app::ProgramOptionHelp();
  // The 0 that --help yields still fills the optional and ends the program; an empty optional
  // alone lets it go on.
  if (const auto exitCode = orvexa::app::TakeProgramOptions(
          argc, argv, orvexa::app::ProgramEnvironment::Read(), usage, programOptions)) {
    return *exitCode;
  }

  orvexa::app::ApplicationOptions options;
  options.executablePath = orvexa::platform::ExecutablePath(argv[0]);
  options.programName = "orvexa-interface";
  options.afterStart = [](orvexa::mainwindow::TForm1& mainWindow) {
    orvexa::app::CloseOnTerminationSignal(mainWindow);
  };
  if (programOptions.Replaying()) {
    return orvexa::app::RunProgram(argc, argv, programOptions, nullptr, options);
  }
  const orvexa::ftdi::DriverKind kind =
      programOptions.driver.value_or(orvexa::ftdi::DefaultDriverKind());
  orvexa::ftdi::SystemDriver system = orvexa::ftdi::makeSystemDriver(kind);
  orvexa::platform::SteadyClock clock;
  options.driverProblem = system.problem;
  const orvexa::app::OwnDriver own{*system.driver, clock, orvexa::app::DriverName(kind)};
  return orvexa::app::RunProgram(argc, argv, programOptions, &own, options);
}
