#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace orvexa::platform {
class Clock;
}  // namespace orvexa::platform
namespace orvexa::ftdi {
class FtDriver;
}  // namespace orvexa::ftdi
namespace orvexa::mainwindow {
class TForm1;
}  // namespace orvexa::mainwindow

namespace orvexa::app {

struct ApplicationOptions {
  // The settings file lies beside this path, or, when the program is
  // installed where it may not keep it, in the user's configuration folder.
  std::filesystem::path executablePath;
  // Runs once both windows exist, before the message loop (the demo opens
  // its bench here).
  std::function<void(mainwindow::TForm1&)> afterStart;
  // Why the driver reaches no device (its library is missing), told once
  // when the main window is up; empty when all is well.
  std::string driverProblem;
};

// The program: the application, the main window (which connects to the
// interface box), the hidden analogue panel, then the message loop until the
// main window closes. Returns the loop's exit code.
int RunApplication(int& argc, char** argv, ftdi::FtDriver& driver, platform::Clock& clock,
                   const ApplicationOptions& options);

}  // namespace orvexa::app
