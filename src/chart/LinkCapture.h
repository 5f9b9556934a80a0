#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "capture/CaptureDriver.h"
#include "capture/CaptureHeader.h"
#include "chart/RecordedFile.h"

namespace orvexa::chart {

// What the recording bar needs to capture the program's link: the capture
// driver the link goes through, and the header a capture starts with. No
// driver: the program has no captures.
struct LinkCaptureServices {
  capture::CaptureDriver* driver = nullptr;
  // A header for a capture that starts now (capture::HeaderForThisProgram).
  std::function<capture::CaptureHeader()> header;
  std::uint64_t sizeLimitBytes = capture::CaptureSettings::kDefaultSizeLimitBytes;
};

// A capture of the link (every driver call into a file, written by the
// capture's own thread) as a recording of the bar: started on the program's
// capture driver and stopped at once, its file closed by a thread of its
// own, as closing the file waits for the disk, which must never hold up the
// window. A capture that
// stops on its own (its size limit, a failed write) says why once, in a
// sentence of its own that names the file.
class LinkCapture final : public RecordedFile {
 public:
  // Starts a capture into `path`, or gives the reason it cannot.
  static std::unique_ptr<LinkCapture> Start(capture::CaptureDriver& driver,
                                            const std::filesystem::path& path,
                                            capture::CaptureHeader header,
                                            std::uint64_t sizeLimitBytes, std::string* failure);
  // Stops a capture that runs and waits until its file is closed, unless it
  // was abandoned.
  ~LinkCapture() override;

  void Stop() override;
  std::optional<std::string> Failure() const override;
  bool WritingEnded() const override;
  bool Closed() const override;
  void WaitUntilWritten() override;
  void WaitUntilClosed() override;
  bool WaitUntilClosedFor(platform::Clock& clock, std::uint32_t limitMs) override;
  void Abandon() override;
  std::string FailureMessage(const std::string& named) const override;
  std::string Holds() const override { return {}; }

 private:
  struct Shared;

  LinkCapture(capture::CaptureDriver& driver, std::filesystem::path path,
              std::shared_ptr<Shared> shared);

  capture::CaptureDriver& driver_;
  // What the capture's writer thread and the closing thread report.
  std::shared_ptr<Shared> shared_;
  std::thread closer_;
  bool stopped_ = false;
};

}  // namespace orvexa::chart
