#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace orvexa::platform {
class Clock;
class VirtualClock;
}  // namespace orvexa::platform
namespace orvexa::capture {
class CaptureDriver;
}  // namespace orvexa::capture
namespace orvexa::ftdi {
class FtDriver;
}  // namespace orvexa::ftdi
namespace orvexa::mainwindow {
class TForm1;
}  // namespace orvexa::mainwindow

namespace orvexa::app {

class LinkNotices;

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

  // The capture driver that the driver given is (or wraps): the Chart
  // window's "Capture link…" captures on it. None: no captures.
  capture::CaptureDriver* capture = nullptr;
  // What a capture's header names: the program and the driver under the
  // capture ("libftdi", "d2xx", "virtual", "replay").
  std::string programName = "orvexa-interface";
  std::string driverName;
  // --capture FILE: a capture on `capture` from before the main window
  // first talks to the box, shown and stopped in the Chart window.
  std::filesystem::path captureFile;
  // Where the link's notices reach the main window's status line, or none.
  LinkNotices* notices = nullptr;
  // --fast: `clock` is this virtual clock, and the poll ticks follow one
  // another as fast as the computer goes while `fast` holds.
  platform::VirtualClock* virtualClock = nullptr;
  std::function<bool()> fast;
};

// The program: the application, the main window (which connects to the
// interface box), the hidden analogue panel, then the message loop until the
// main window closes. Returns the loop's exit code, or 1 when the capture of
// `captureFile` cannot be started (said on stderr).
int RunApplication(int& argc, char** argv, ftdi::FtDriver& driver, platform::Clock& clock,
                   const ApplicationOptions& options);

}  // namespace orvexa::app
