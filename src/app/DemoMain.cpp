// orvexa-interface-demo: the program on its built-in virtual interface box,
// with a chip that has a plausible configuration and a magnet turning slowly,
// and the Virtual bench beside the main window to drive that hardware. Given a
// driver, it runs on the FTDI devices through that driver instead, as
// orvexa-interface does.
#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>

#include "app/ProgramOptions.h"
#include "app/RunApplication.h"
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
      "usage: orvexa-interface-demo [--driver libftdi|d2xx] [--help]\n"
      "Runs the program on its built-in virtual interface box, with the Virtual bench\n"
      "beside it. With a driver it runs on the FTDI USB devices through that driver\n"
      "instead, as orvexa-interface does, without the virtual box and its bench.\n" +
      orvexa::app::DriverOptionHelp();
  if (const auto exitCode = orvexa::app::TakeProgramOptions(
          argc, argv, std::getenv(orvexa::ftdi::kDriverVariable), usage, programOptions)) {
    return *exitCode;
  }

  orvexa::platform::SteadyClock clock;
  orvexa::app::ApplicationOptions options;
  options.executablePath = orvexa::platform::ExecutablePath(argv[0]);
  if (programOptions.driver) {
    orvexa::ftdi::SystemDriver system = orvexa::ftdi::makeSystemDriver(*programOptions.driver);
    options.driverProblem = system.problem;
    // Ended as orvexa-interface is: the chip switched off, the box closed.
    options.afterStart = [](orvexa::mainwindow::TForm1& mainWindow) {
      orvexa::app::CloseOnTerminationSignal(mainWindow);
    };
    return orvexa::app::RunApplication(argc, argv, *system.driver, clock, options);
  }
  orvexa::sim::SimDriver driver(clock);
  orvexa::sim::AddDemoBox(driver);
  options.afterStart = [&driver](orvexa::mainwindow::TForm1& mainWindow) {
    orvexa::app::CloseOnTerminationSignal(mainWindow);
    OpenBenchBeside(driver, mainWindow);
  };
  return orvexa::app::RunApplication(argc, argv, driver, clock, options);
}
