/*
 * Stacks the drivers a link runs on: the program's own driver or a replay at the bottom, and a
 * capture driver on top in either case, so that a capture can also be started later.
 */
#include "capture/LinkDriver.h"

#include <utility>

#include "capture/CaptureReader.h"
#include "platform/PathText.h"

namespace orvexa::capture {

LinkDriver::Made LinkDriver::Make(const LinkCaptureOptions& options, ftdi::FtDriver& own,
                                  platform::Clock& clock, const Notice& notice) {
  Made made;
  std::unique_ptr<LinkDriver> driver(new LinkDriver());
  ftdi::FtDriver* inner = &own;
  // A copy, since a replay changes the driver's name in it.
  CaptureHeader header = options.header;
  if (!options.replayFile.empty()) {
    CaptureReading reading = ReadCapture(options.replayFile);
    if (!reading.capture) {
      made.error = platform::PathText(options.replayFile) + ": " + reading.error;
      return made;
    }
    driver->replay_ = std::make_unique<ReplayDriver>(std::move(*reading.capture), clock,
                                                     options.matching, notice);
    inner = driver->replay_.get();
    header.driver = "replay";
  }
  driver->capture_ = std::make_unique<CaptureDriver>(*inner, clock);
  if (!options.captureFile.empty()) {
    made.error = driver->capture_->Start(
        {options.captureFile, std::move(header), options.captureSizeLimitBytes, notice});
    // On failure `made.driver` stays null, and the half-built driver is destroyed on return.
    if (!made.error.empty()) {
      return made;
    }
  }
  made.driver = std::move(driver);
  return made;
}

}  // namespace orvexa::capture
