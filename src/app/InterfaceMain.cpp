// orvexa-interface: the program on the FTDI devices attached to this computer.
#include <cstdlib>

#include "app/ProgramOptions.h"
#include "app/RunApplication.h"
#include "app/TerminationSignals.h"
#include "ftdi/SystemDriver.h"
#include "mainwindow/USBtoOrvexa_Main.h"
#include "platform/ExecutablePath.h"
#include "platform/SteadyClock.h"

int main(int argc, char** argv) {
  orvexa::app::ProgramOptions programOptions;
  const std::string usage =
      "usage: orvexa-interface [--driver libftdi|d2xx] [--help]\n"
      "Finds the Orvexa interface box among the FTDI USB devices and works with the\n"
      "chip behind it.\n" +
      orvexa::app::DriverOptionHelp();
  if (const auto exitCode = orvexa::app::TakeProgramOptions(
          argc, argv, std::getenv(orvexa::ftdi::kDriverVariable), usage, programOptions)) {
    return *exitCode;
  }

  orvexa::ftdi::SystemDriver system = orvexa::ftdi::makeSystemDriver(
      programOptions.driver.value_or(orvexa::ftdi::DefaultDriverKind()));
  orvexa::platform::SteadyClock clock;
  orvexa::app::ApplicationOptions options;
  options.executablePath = orvexa::platform::ExecutablePath(argv[0]);
  options.driverProblem = system.problem;
  options.afterStart = [](orvexa::mainwindow::TForm1& mainWindow) {
    orvexa::app::CloseOnTerminationSignal(mainWindow);
  };
  return orvexa::app::RunApplication(argc, argv, *system.driver, clock, options);
}
