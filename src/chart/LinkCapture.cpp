/*
 * Runs one capture of the link as a recording whose file is closed on a thread of its own. Start
 * gives the driver a notice that stores a failure in Shared; Stop starts the closing thread, which
 * sets the closed flag there, and the queries and waits read both under its mutex. stopped_ and
 * closer_ have no lock, so the calls that use them belong on one thread.
 */
#include "chart/LinkCapture.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "capture/CaptureDriver.h"
#include "platform/Clock.h"

namespace orvexa::chart {

namespace {

constexpr std::uint32_t kCloseWaitStepMs = 10;
constexpr std::chrono::milliseconds kCloseWaitMoment{1};

}  // namespace

// Owned jointly by the capture, its notice and the closing thread, so either of these can still
// report after the LinkCapture is gone. Once true, closed stays true.
struct LinkCapture::Shared {
  mutable std::mutex mutex;
  std::condition_variable closedChanged;
  std::optional<std::string> failure;
  bool closed = false;
};

std::unique_ptr<LinkCapture> LinkCapture::Start(capture::CaptureDriver& driver,
                                                const std::filesystem::path& path,
                                                capture::CaptureHeader header,
                                                std::uint64_t sizeLimitBytes,
                                                std::string* failure) {
  auto shared = std::make_shared<Shared>();
  // From the capture's writer thread; kept until the bar looks.
  capture::StopNotice notice = [shared](const std::string& message) {
    const std::lock_guard lock(shared->mutex);
    if (!shared->failure) {
      shared->failure = message;
    }
  };
  std::string error = driver.Start({path, std::move(header), sizeLimitBytes, std::move(notice)});
  // An empty text means the capture started; otherwise the reason goes to the caller, and no
  // object is made.
  if (!error.empty()) {
    *failure = std::move(error);
    return nullptr;
  }
  return std::unique_ptr<LinkCapture>(new LinkCapture(driver, path, std::move(shared)));
}

LinkCapture::LinkCapture(capture::CaptureDriver& driver, std::filesystem::path path,
                         std::shared_ptr<Shared> shared)
    : RecordedFile(std::move(path)), driver_(driver), shared_(std::move(shared)) {}

// After Abandon both steps do nothing. Otherwise the join is needed, as destroying a joinable
// std::thread ends the program.
LinkCapture::~LinkCapture() {
  Stop();
  if (closer_.joinable()) {
    closer_.join();
  }
}

void LinkCapture::Stop() {
  if (stopped_) {
    return;
  }
  stopped_ = true;
  // StopLater runs here, on the caller's thread; only the function it returns, which may wait for
  // the disk, runs on the new one. The lambda holds no pointer to this object, which lets Abandon
  // detach it.
  closer_ = std::thread([close = driver_.StopLater(), shared = shared_] {
    if (close) {
      close();
    }
    {
      const std::lock_guard lock(shared->mutex);
      shared->closed = true;
    }
    shared->closedChanged.notify_all();
  });
}

std::optional<std::string> LinkCapture::Failure() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->failure;
}

bool LinkCapture::WritingEnded() const {
  const std::lock_guard lock(shared_->mutex);
  // After a failure the capture writes nothing more.
  return shared_->closed || shared_->failure.has_value();
}

bool LinkCapture::Closed() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->closed;
}

void LinkCapture::WaitUntilWritten() {
  if (stopped_) {
    WaitUntilClosed();
  } else {
    driver_.WaitUntilWritten();
  }
}

void LinkCapture::WaitUntilClosed() {
  // While the capture runs nothing would set the closed flag, so waiting would never end.
  if (!stopped_) {
    return;
  }
  std::unique_lock lock(shared_->mutex);
  shared_->closedChanged.wait(lock, [this] { return shared_->closed; });
}

bool LinkCapture::WaitUntilClosedFor(platform::Clock& clock, std::uint32_t limitMs) {
  // The limit is measured on the given clock, with a short real wait in each round. A limit of 0
  // still looks once. Across a wrap, a start of 4294967290 and a tick of 10 give 16 ms.
  const std::uint32_t start = clock.TickCount();
  for (;;) {
    {
      std::unique_lock lock(shared_->mutex);
      if (shared_->closedChanged.wait_for(lock, kCloseWaitMoment,
                                          [this] { return shared_->closed; })) {
        return true;
      }
    }
    // Unsigned arithmetic: a wrap of the tick count does no harm.
    if (clock.TickCount() - start >= limitMs) {
      return false;
    }
    clock.Sleep(kCloseWaitStepMs);
  }
}

void LinkCapture::Abandon() {
  // The closing thread holds what it needs; the program ends without it.
  if (closer_.joinable()) {
    closer_.detach();
  }
  // Keeps the destructor's Stop from starting another closing thread.
  stopped_ = true;
}

std::string LinkCapture::FailureMessage(const std::string& /*named*/) const {
  return Failure().value_or("");
}

}  // namespace orvexa::chart
