// orvexa-interface-demo: the program on its built-in virtual interface box,
// with a chip that has a plausible configuration and a magnet turning slowly,
// and the Virtual bench beside the main window to drive that hardware.
#include <QCoreApplication>

#include <algorithm>

#include "DemoBox.h"
#include "ExecutablePath.h"
#include "RunApplication.h"
#include "SimDriver.h"
#include "SteadyClock.h"
#include "USBtoOrvexa_Main.h"
#include "VirtualBench.h"

int main(int argc, char** argv) {
  orvexa::SteadyClock clock;
  orvexa::sim::SimDriver driver(clock);
  orvexa::AddDemoBox(driver);
  orvexa::ApplicationOptions options;
  options.executablePath = orvexa::ExecutablePath(argv[0]);
  options.afterStart = [&driver](orvexa::TForm1& mainWindow) {
    auto* bench = new orvexa::bench::VirtualBench(driver);
    // Gone before the application is, as every window must be.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, bench, &QObject::deleteLater);
    // To the right of the main window, its frame included.
    const int right =
        std::max(mainWindow.frameGeometry().right() + 1, mainWindow.x() + mainWindow.OuterWidth());
    bench->move(right, mainWindow.y());
    bench->show();
  };
  return orvexa::RunApplication(argc, argv, driver, clock, options);
}
