// orvexa-interface-demo: the program on its built-in virtual interface box,
// with a chip that has a plausible configuration and a magnet turning slowly,
// and the Virtual bench beside the main window to drive that hardware. Given a
// driver, it runs on the FTDI devices through that driver instead, as
// orvexa-interface does; given a capture to replay, on the replay.
#include <QCoreApplication>

#include <algorithm>

#include "app/ProgramOptions.h"
#include "app/RunProgram.h"
#include "app/TerminationSignals.h"
#include "bench/VirtualBench.h"
#include "ftdi/SystemDriver.h"
#include "mainwindow/USBtoOrvexa_Main.h"
#include "platform/ExecutablePath.h"
#include "platform/SteadyClock.h"
#include "sim/DemoBox.h"
#include "sim/SimDriver.h"

namespace {

void OpenBenchBeside(orvexa::sim::SimDriver& driver, orvexa::mainwindow::TForm1& mainWindow) {
  auto* bench = new orvexa::bench::VirtualBench(driver);
  // Gone before the application is, as every window must be.
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, bench, &QObject::deleteLater);
  // To the right of the main window, its frame included.
  const int right =
      std::max(mainWindow.frameGeometry().right() + 1, mainWindow.x() + mainWindow.OuterWidth());
  bench->move(right, mainWindow.y());
  bench->show();
}

}  // namespace

int main(int argc, char** argv) {
  orvexa::app::ProgramOptions programOptions;
  const std::string usage =
      "usage: orvexa-interface-demo [--driver libftdi|d2xx | --replay FILE [--fast]]\n"
      "                             [--capture FILE] [--help]\n"
      "Runs the program on its built-in virtual interface box, with the Virtual bench\n"
      "beside it. With a driver it runs on the FTDI USB devices through that driver\n"
      "instead, as orvexa-interface does, and with a capture to replay on the replay,\n"
      "both without the virtual box and its bench.\n" +
      orvexa::app::ProgramOptionHelp();
  if (const auto exitCode = orvexa::app::TakeProgramOptions(
          argc, argv, orvexa::app::ProgramEnvironment::Read(), usage, programOptions)) {
    return *exitCode;
  }

  orvexa::app::ApplicationOptions options;
  options.executablePath = orvexa::platform::ExecutablePath(argv[0]);
  options.programName = "orvexa-interface-demo";
  // Ended as orvexa-interface is: the chip switched off, the box closed.
  options.afterStart = [](orvexa::mainwindow::TForm1& mainWindow) {
    orvexa::app::CloseOnTerminationSignal(mainWindow);
  };
  if (programOptions.Replaying()) {
    return orvexa::app::RunProgram(argc, argv, programOptions, nullptr, options);
  }
  orvexa::platform::SteadyClock clock;
  if (programOptions.driver) {
    orvexa::ftdi::SystemDriver system = orvexa::ftdi::makeSystemDriver(*programOptions.driver);
    options.driverProblem = system.problem;
    const orvexa::app::OwnDriver own{*system.driver, clock,
                                     orvexa::app::DriverName(*programOptions.driver)};
    return orvexa::app::RunProgram(argc, argv, programOptions, &own, options);
  }
  orvexa::sim::SimDriver driver(clock);
  orvexa::sim::AddDemoBox(driver);
  options.afterStart = [&driver](orvexa::mainwindow::TForm1& mainWindow) {
    orvexa::app::CloseOnTerminationSignal(mainWindow);
    OpenBenchBeside(driver, mainWindow);
  };
  const orvexa::app::OwnDriver own{driver, clock, "virtual"};
  return orvexa::app::RunProgram(argc, argv, programOptions, &own, options);
}
