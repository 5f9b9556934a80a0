// A capture that stops on its own: at its size limit or when its file cannot
// be written, with one notice, while the driver goes on.
#include <gtest/gtest.h>

#include <mutex>

#include "CaptureFixture.h"
#include "platform/PathText.h"

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

namespace orvexa::capture {
namespace {

// Keeps a link running through a capture while the capture ends by itself, and checks that the
// program is told once and still gets its replies. Unlike the scripted session of the base
// fixture, the link, driver and capture are members here, so a test can start the capture, make
// readouts in rounds and look at the state between them. The callback given in Start() collects
// the notices under a mutex.
class CaptureLimitTest : public CaptureFixture {
 protected:
  // Readouts through the capture; true while every one was answered.
  bool ReadOutputs(int count) {
    bool answered = true;
    for (int i = 0; i < count; ++i) {
      clock_.Sleep(BenchSession::kTickMs);
      // The call stands before the && so that each readout is made even after one has failed.
      answered = program_.link.ReadOutputs(BenchSession::kAddress) && answered;
    }
    return answered;
  }

  // Returns the capture's error text, which is empty when it started.
  std::string Start(std::uint64_t limit) {
    return capture_.Start({CaptureFile(), TestHeader(), limit, [this](const std::string& message) {
                             const std::lock_guard lock(mutex_);
                             notices_.push_back(message);
                           }});
  }

  std::vector<std::string> Notices() {
    const std::lock_guard lock(mutex_);
    return notices_;
  }

  // The order of these members matters: the driver takes the clock, the capture takes both, and
  // the program's link is built on the capture.
  platform::VirtualClock clock_{1000};
  sim::SimDriver sim_{clock_};
  sim::VirtualChip& chip_ = AddBenchBox(sim_);
  CaptureDriver capture_{sim_, clock_};
  ProgramLink program_{capture_, clock_, folder_ / "capture"};
  std::mutex mutex_;
  std::vector<std::string> notices_;
};

TEST_F(CaptureLimitTest, ACaptureStopsAtItsSizeLimitWithOneNoticeAndTheLinkGoesOn) {
  constexpr std::uint64_t kLimit = 4096;
  ASSERT_EQ(Start(kLimit), "");
  program_.link.ListDevices(false);
  ASSERT_TRUE(program_.link.ConnectInterface());
  // A hundred readouts, each at least a write, a wait and a read, give 300 lines or more, far
  // beyond 4096 bytes. The rounds go on after the capture has stopped, so the assertion also shows
  // that the link still works.
  for (int round = 0; round < 10; ++round) {
    ASSERT_TRUE(ReadOutputs(10));
    capture_.WaitUntilWritten();
  }
  EXPECT_FALSE(capture_.Capturing());
  const std::string expected = "Capture stopped: " + platform::PathText(CaptureFile()) +
                               " reached its size limit of 4096 bytes.";
  EXPECT_EQ(Notices(), std::vector<std::string>{expected});
  EXPECT_EQ(capture_.StopMessage(), expected);

  // The limit covers the whole file, the closing line with its reason included.
  EXPECT_LE(std::filesystem::file_size(CaptureFile()), kLimit);
  const Capture capture = ReadBack();
  ASSERT_TRUE(capture.end.has_value());
  EXPECT_EQ(capture.end->reason, EndReason::SizeLimit);
  EXPECT_FALSE(capture.calls.empty());
  // Stopping a capture that has already ended must not bring a second notice.
  capture_.Stop();
  EXPECT_EQ(Notices().size(), 1u);
}

TEST_F(CaptureLimitTest, AFileThatCannotBeCreatedIsToldAtTheStart) {
  const std::filesystem::path folder = folder_ / "capture";
  // The path is an existing folder, which cannot be opened as a file for writing.
  const std::string error = capture_.Start({folder, TestHeader(), 1 << 20, {}});
  // rfind() with position 0 tests for a prefix; the system's own reason follows and differs
  // between platforms.
  EXPECT_EQ(error.rfind(platform::PathText(folder) + " cannot be written: ", 0), 0u) << error;
  EXPECT_FALSE(capture_.Capturing());
  program_.link.ListDevices(false);
  EXPECT_TRUE(program_.link.ConnectInterface());
}

TEST_F(CaptureLimitTest, ALimitWithNoRoomForTheHeaderIsRefused) {
  EXPECT_NE(Start(100), "");
  EXPECT_FALSE(std::filesystem::exists(CaptureFile()));
}

#ifndef _WIN32
// The process may write files no larger than this while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error instead, so this must come before the limit is lowered.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    // Only the soft limit is lowered; a process without privileges could not raise the hard limit
    // again.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  // A copy would put the old limit and handler back a second time, possibly while another object
  // still needs its own.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

TEST_F(CaptureLimitTest, AFailedWriteStopsTheCaptureWithOneNoticeAndTheLinkGoesOn) {
  ASSERT_EQ(Start(CaptureSettings::kDefaultSizeLimitBytes), "");
  program_.link.ListDevices(false);
  ASSERT_TRUE(program_.link.ConnectInterface());
  {
    // Leaves room for 100 bytes beyond the present size, so a write soon fails. The limit holds
    // for the whole process and is lifted at the end of this block, before the checks.
    const FileSizeLimit limit(std::filesystem::file_size(CaptureFile()) + 100);
    for (int round = 0; round < 5; ++round) {
      ASSERT_TRUE(ReadOutputs(5));
      capture_.WaitUntilWritten();
    }
  }
  EXPECT_FALSE(capture_.Capturing());
  const std::vector<std::string> notices = Notices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(
      notices.front().rfind(
          "Capture stopped: " + platform::PathText(CaptureFile()) + " could not be written (", 0),
      0u)
      << notices.front();
  EXPECT_TRUE(ReadOutputs(3));
  capture_.Stop();
  EXPECT_EQ(Notices().size(), 1u);
}
#endif

}  // namespace
}  // namespace orvexa::capture
