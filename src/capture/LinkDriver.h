#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "capture/CaptureDriver.h"
#include "capture/CaptureHeader.h"
#include "capture/ReplayDriver.h"
#include "ftdi/FtDriver.h"
#include "platform/Clock.h"

namespace orvexa::capture {

// What a program's options --capture FILE and --replay FILE ask for.
struct LinkCaptureOptions {
  std::filesystem::path captureFile;  // empty: no capture from the start
  std::filesystem::path replayFile;   // empty: the program's own driver
  ReplayMatching matching = ReplayMatching::Following;
  std::uint64_t captureSizeLimitBytes = CaptureSettings::kDefaultSizeLimitBytes;
  // The capture's header (HeaderForThisProgram); a replay that is captured
  // names "replay" as its driver.
  CaptureHeader header;
};

// The driver a program hands its link: its own driver, or a replay of a
// capture in its place, with a capture over either that runs from the start
// (--capture) or is started and stopped later (the Chart window's "Capture
// link…", through Capture()).
class LinkDriver {
 public:
  // Tells the user that a capture stopped on its own (from the capture's
  // writer thread) or that a replay left its capture (on the calling thread).
  using Notice = std::function<void(const std::string& message)>;

  struct Made {
    std::unique_ptr<LinkDriver> driver;
    // Empty, or why not: "FILE: line 3: ..." for a capture that cannot be
    // replayed, "FILE cannot be written: ..." for a capture that cannot start.
    std::string error;
  };

  // `own` is not called at all when replaying.
  static Made Make(const LinkCaptureOptions& options, ftdi::FtDriver& own, platform::Clock& clock,
                   const Notice& notice);

  ftdi::FtDriver& Driver() { return *capture_; }
  CaptureDriver& Capture() { return *capture_; }
  // The replay, or null.
  ReplayDriver* Replay() { return replay_.get(); }

 private:
  LinkDriver() = default;

  std::unique_ptr<ReplayDriver> replay_;
  std::unique_ptr<CaptureDriver> capture_;
};

}  // namespace orvexa::capture
