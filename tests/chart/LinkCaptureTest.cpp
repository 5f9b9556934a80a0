// "Capture link…" in the Chart window's recording bar: every exchange from
// it to "Stop capture" in a file that replays, the same file question as
// "Record…", a stop that never waits for the disk, and a capture that cannot
// be written told once.
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <array>

#include "ChartFixture.h"
#ifndef _WIN32
#include "StalledDisk.h"
#endif
#include "capture/CaptureReader.h"
#include "capture/ReplayDriver.h"
#include "link/InterfaceLink.h"
#include "sim/SimDriver.h"

namespace orvexa::chart::testing {
namespace {

constexpr std::uint8_t kAddress = 5;
constexpr std::array<std::uint8_t, 2> kReadOutputs{'V', kAddress * 2};

// A program's link on `driver` and `clock`, connected to its box.
struct ConnectedLink {
  ConnectedLink(ftdi::FtDriver& driver, platform::Clock& clock, const std::filesystem::path& folder)
      : link(state, driver, clock, dialogs,
             platform::SettingsBesideExecutable(folder / "orvexa-interface")) {
    link::InterfaceLink::UseBoxCharacteristics(state);
    link.ListDevices(false);
    EXPECT_TRUE(link.ConnectInterface());
  }

  link::SharedState state;
  RecordingDialogs dialogs;
  link::InterfaceLink link;
};

class LinkCaptureTest : public ChartFixture {
 protected:
  explicit LinkCaptureTest(
      std::uint64_t sizeLimitBytes = capture::CaptureSettings::kDefaultSizeLimitBytes) {
    MakeWindow(RecordingWriter::kQueueLimitBytes,
               {&capture_, [] { return Header(); }, sizeLimitBytes});
  }
  // The window's captures end before the driver they run on.
  ~LinkCaptureTest() override { window_.reset(); }

  static capture::CaptureHeader Header() {
    capture::CaptureHeader header;
    header.program = "orvexa-interface";
    header.programVersion = "1.2.3.4";
    header.driver = "virtual";
    return header;
  }

  // "Capture link…", answered with `path`.
  void CaptureTo(const std::filesystem::path& path) {
    dialogs_.fileAnswers.push_back(path.string());
    Bar().BtnCapture->click();
  }
  // A readout on the link 50 ms after the last, as the poll cycle makes it,
  // handed to the window.
  bool ReadOnLink() {
    clock_.AdvanceMs(50);
    const bool read = link_.link.ReadOutputs(kAddress);
    window_->AddReadout(Reading(clock_.TickCount(), link_.state.RegMirror[33]));
    return read;
  }
  std::string CaptureLine() const {
    const QLabel& line = *window_->Recording->LblCapture;
    return line.isHidden() ? std::string() : line.text().toStdString();
  }

  // A box with a chip under a turning magnet.
  static sim::VirtualBox& AddBox(sim::SimDriver& driver) {
    sim::VirtualBox& box = driver.AddBox("ORX001");
    box.AddChip(kAddress).SetMagnet({.angleDegrees = 10.0, .speedHz = 0.5});
    box.SetSupply(true);
    return box;
  }

  sim::SimDriver sim_{clock_};
  sim::VirtualBox& box_ = AddBox(sim_);
  capture::CaptureDriver capture_{sim_, clock_};
  ConnectedLink link_{capture_, clock_, folder_};
};

TEST_F(LinkCaptureTest, EveryExchangeFromCaptureToStopIsInTheFileAndReplays) {
  const auto path = folder_ / "link.capture.jsonl";
  EXPECT_FALSE(Bar().BtnCapture->isHidden());
  EXPECT_EQ(CaptureLine(), "");
  CaptureTo(path);
  EXPECT_TRUE(dialogs_.lastFileOptions.confirmOverwrite);
  EXPECT_EQ(dialogs_.lastFileOptions.filter, "Capture files|*.jsonl");
  ASSERT_TRUE(Bar().Capturing());
  EXPECT_EQ(Bar().BtnCapture->text(), "Stop capture");
  EXPECT_FALSE(Bar().Recording());  // a capture is no recording of readouts

  std::vector<std::array<std::uint16_t, 4>> captured;
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(ReadOnLink());
    captured.push_back({link_.state.RegMirror[32], link_.state.RegMirror[33],
                        link_.state.RegMirror[34], link_.state.RegMirror[35]});
  }
  EXPECT_EQ(CaptureLine(), "Capturing the link to link.capture.jsonl: 00:00:01");
  Bar().BtnCapture->click();
  EXPECT_FALSE(Bar().Capturing());
  ReadOnLink();  // after the stop: not captured
  Bar().WaitUntilWritten();
  EXPECT_EQ(CaptureLine(), "Captured the link to link.capture.jsonl: 00:00:01");
  EXPECT_TRUE(dialogs_.messages.empty());

  const capture::CaptureReading reading = capture::ReadCapture(path);
  ASSERT_TRUE(reading.capture) << reading.error;
  const capture::Capture& file = *reading.capture;
  EXPECT_EQ(file.header.program, "orvexa-interface");
  EXPECT_TRUE(file.end.has_value());
  // Started in the middle of the session: it begins with how the box was
  // opened.
  EXPECT_GT(file.header.prologueCalls, 0u);
  const auto readouts = std::count_if(file.calls.begin(), file.calls.end(), [](const auto& call) {
    return call.kind == capture::CallKind::Write &&
           std::equal(call.bytes.begin(), call.bytes.end(), kReadOutputs.begin(),
                      kReadOutputs.end());
  });
  EXPECT_EQ(readouts, 30);

  // Replayed into a fresh program that does what this one did.
  platform::VirtualClock replayClock(5000);
  capture::ReplayDriver replay(file, replayClock, capture::ReplayMatching::Following);
  ConnectedLink replayed(replay, replayClock, folder_ / "replay");
  for (const auto& registers : captured) {
    replayClock.AdvanceMs(50);
    ASSERT_TRUE(replayed.link.ReadOutputs(kAddress));
    EXPECT_EQ(
        (std::array<std::uint16_t, 4>{replayed.state.RegMirror[32], replayed.state.RegMirror[33],
                                      replayed.state.RegMirror[34], replayed.state.RegMirror[35]}),
        registers);
  }
  EXPECT_EQ(replay.LeaveMessage(), std::nullopt);
}

TEST_F(LinkCaptureTest, WithoutALinkToCaptureThereIsNoButton) {
  MakeWindow(RecordingWriter::kQueueLimitBytes);
  EXPECT_TRUE(Bar().BtnCapture->isHidden());
}

TEST_F(LinkCaptureTest, TheFileQuestionStartsInTheFolderOfTheLastRecording) {
  RecordTo(folder_ / "run.csv");
  Bar().BtnStop->click();
  dialogs_.fileAnswers.push_back(std::nullopt);  // cancelled: nothing happens
  Bar().BtnCapture->click();
  EXPECT_EQ(dialogs_.lastFileOptions.startFolder, folder_.string());
  EXPECT_FALSE(Bar().Capturing());
  EXPECT_EQ(CaptureLine(), "");
}

TEST_F(LinkCaptureTest, AFileThatCannotBeMadeIsToldAndNothingIsCaptured) {
  CaptureTo(folder_ / "missing" / "link.capture.jsonl");
  EXPECT_FALSE(Bar().Capturing());
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].icon, platform::MessageIcon::Warning);
  EXPECT_EQ(dialogs_.messages[0].text.rfind(
                "Unable to capture the link: " + (folder_ / "missing").string(), 0),
            0u)
      << dialogs_.messages[0].text;
  EXPECT_EQ(Bar().BtnCapture->text(), "Capture link…");
}

class SmallCaptureTest : public LinkCaptureTest {
 protected:
  SmallCaptureTest() : LinkCaptureTest(4096) {}
};

TEST_F(SmallCaptureTest, ACaptureThatStopsOnItsOwnIsToldOnceFromTheEventLoop) {
  const auto path = folder_ / "link.capture.jsonl";
  CaptureTo(path);
  // The stop comes from the capture's writer thread, which writes at least
  // every 200 ms; the bar finds it at a readout.
  for (int i = 0; i < 2000 && Bar().Capturing(); ++i) {
    ReadOnLink();
    capture_.WaitUntilWritten();
  }
  ASSERT_FALSE(Bar().Capturing());
  EXPECT_TRUE(dialogs_.messages.empty());  // not from within the readout
  Bar().WaitUntilWritten();                // its file closed
  for (int i = 0; i < 10; ++i) {
    ReadOnLink();
    QCoreApplication::processEvents();
  }
  const std::string told =
      "Capture stopped: " + path.string() + " reached its size limit of 4096 bytes.";
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text, told);
  EXPECT_EQ(CaptureLine(), told);
  EXPECT_EQ(Bar().BtnCapture->text(), "Capture link…");
  EXPECT_TRUE(Bar().BtnCapture->isEnabled());
  EXPECT_LE(std::filesystem::file_size(path), 4096u);
}

// A disk that stalls is a FIFO, which Windows has not.
#ifndef _WIN32
class StalledCaptureTest : public LinkCaptureTest {
 protected:
  // A capture on a disk that takes its header and then stalls, with
  // readouts waiting for it.
  void CaptureOntoTheStalledDisk() {
    // A pipe frees its room a page at a time.
    disk_.MakeRoom(4096);
    CaptureTo(disk_.Path());
    ASSERT_TRUE(Bar().Capturing());
    for (int i = 0; i < 40; ++i) {
      ReadOnLink();
    }
  }

  StalledDisk disk_{folder_ / "stalled.capture.jsonl"};
};

TEST_F(StalledCaptureTest, StopCaptureNeverWaitsForTheDisk) {
  CaptureOntoTheStalledDisk();
  Bar().BtnCapture->click();  // returns while the disk holds the rest
  EXPECT_FALSE(Bar().Capturing());
  ReadOnLink();
  // The next capture waits until this one's file is closed.
  EXPECT_EQ(Bar().BtnCapture->text(), "Capture link…");
  EXPECT_FALSE(Bar().BtnCapture->isEnabled());

  const std::string file = disk_.TakeUntilClosed();
  Bar().WaitUntilWritten();
  ReadOnLink();
  EXPECT_TRUE(Bar().BtnCapture->isEnabled());
  EXPECT_NE(file.find("{\"end\":"), std::string::npos);
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(StalledCaptureTest, AProgramThatEndsWaitsTwoSecondsAndSaysTheCaptureIsUnfinished) {
  CaptureOntoTheStalledDisk();
  EndTheProgramOnAStalledDisk();
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text,
            "The link capture to " + disk_.Path().string() +
                " could not be finished: the disk did not take the rest within 2 s.");
  // The capture's own thread ends once the disk goes on.
  disk_.TakeUntilClosed();
}
#endif

}  // namespace
}  // namespace orvexa::chart::testing
