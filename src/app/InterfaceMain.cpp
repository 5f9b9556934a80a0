// orvexa-interface: the program on the FTDI devices attached to this computer.
#include "ExecutablePath.h"
#include "RunApplication.h"
#include "SteadyClock.h"
#include "SystemDriver.h"
#include "TerminationSignals.h"
#include "USBtoOrvexa_Main.h"

int main(int argc, char** argv) {
  const std::unique_ptr<orvexa::FtDriver> driver = orvexa::makeSystemDriver();
  orvexa::SteadyClock clock;
  orvexa::ApplicationOptions options;
  options.executablePath = orvexa::ExecutablePath(argv[0]);
  options.afterStart = [](orvexa::TForm1& mainWindow) {
    orvexa::CloseOnTerminationSignal(mainWindow);
  };
  return orvexa::RunApplication(argc, argv, *driver, clock, options);
}
