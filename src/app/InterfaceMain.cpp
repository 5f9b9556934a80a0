// orvexa-interface: the program on the FTDI devices attached to this computer.
#include <QCoreApplication>

#include "ExecutablePath.h"
#include "NoDeviceDriver.h"
#include "RunApplication.h"
#include "SteadyClock.h"

int main(int argc, char** argv) {
  orvexa::NoDeviceDriver driver;
  orvexa::SteadyClock clock;
  orvexa::ApplicationOptions options;
  options.executablePath = orvexa::ExecutablePath(argv[0]);
  return orvexa::RunApplication(argc, argv, driver, clock, options);
}
