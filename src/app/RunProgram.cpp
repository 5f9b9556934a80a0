/*
 * Picks the clock and driver for one run, lays a LinkDriver over them and runs the application on
 * that. The options are a copy, completed here with pointers to the clock, the capture driver and
 * the notices. These are locals, so RunApplication has to be done with them when it returns.
 */
#include "app/RunProgram.h"

#include <iostream>
#include <optional>

#include "app/LinkNotices.h"
#include "app/ProgramOptions.h"
#include "capture/AbsentDriver.h"
#include "capture/LinkDriver.h"
#include "platform/SteadyClock.h"
#include "platform/VirtualClock.h"

namespace orvexa::app {

int RunProgram(int& argc, char** argv, const ProgramOptions& programOptions, const OwnDriver* own,
               ApplicationOptions options) {
  platform::SteadyClock steadyClock;
  platform::VirtualClock virtualClock;
  platform::Clock* clock = &steadyClock;
  // Never called when replaying: a replay touches no device.
  capture::AbsentDriver noDriver;
  ftdi::FtDriver* driver = &noDriver;
  // A replay comes first, so `own` is ignored even if given. With neither, the absent driver and
  // the steady clock stay in place.
  if (programOptions.Replaying()) {
    if (programOptions.fast) {
      clock = &virtualClock;
      options.virtualClock = &virtualClock;
    }
    options.driverName = "replay";
  } else if (own != nullptr) {
    clock = &own->clock;
    driver = &own->driver;
    options.driverName = own->name;
  }

  LinkNotices notices;
  capture::LinkCaptureOptions linkOptions;
  linkOptions.replayFile = programOptions.replayFile;
  linkOptions.matching = capture::ReplayMatching::Following;
  // The capture from the start is started by the application, so that the
  // Chart window shows it and stops it as one of its own.
  capture::LinkDriver::Made made =
      capture::LinkDriver::Make(linkOptions, *driver, *clock,
                                [&notices](const std::string& message) { notices.Post(message); });
  // No driver means that the link could not be made, and `error` says why.
  if (!made.driver) {
    std::cerr << options.programName << ": " << made.error << '\n';
    return 1;
  }
  capture::LinkDriver& link = *made.driver;
  options.capture = &link.Capture();
  options.captureFile = programOptions.captureFile;
  options.notices = &notices;
  // The fast pace lasts while the replay has no leave message; once it has one, `fast` turns
  // false. The pointer belongs to `link`, which outlives the application.
  if (capture::ReplayDriver* replay = link.Replay(); replay != nullptr && options.virtualClock) {
    options.fast = [replay] { return !replay->LeaveMessage().has_value(); };
  }
  return RunApplication(argc, argv, link.Driver(), *clock, options);
}

}  // namespace orvexa::app
