// orvexa-interface-demo: the program on its built-in virtual interface box,
// with a chip that has a plausible configuration and a magnet turning slowly.
#include "DemoBox.h"
#include "ExecutablePath.h"
#include "RunApplication.h"
#include "SimDriver.h"
#include "SteadyClock.h"

int main(int argc, char** argv) {
  orvexa::SteadyClock clock;
  orvexa::sim::SimDriver driver(clock);
  orvexa::AddDemoBox(driver);
  orvexa::ApplicationOptions options;
  options.executablePath = orvexa::ExecutablePath(argv[0]);
  return orvexa::RunApplication(argc, argv, driver, clock, options);
}
