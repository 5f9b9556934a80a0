// A minute of the program on the virtual box with the bench's faults (late
// and lost replies, the box unplugged and plugged back, a second chip on the
// bus, the magnet too far), captured at the driver, then replayed into a
// fresh program: the readouts the Chart window recorded, the reply record,
// the status line and the messages are the same.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "capture/CaptureDriver.h"
#include "capture/CaptureReader.h"
#include "capture/ReplayDriver.h"
#include "chart/ChartWindow.h"
#include "chart/RecordingBar.h"

namespace orvexa::mainwindow {
namespace {

using testing::FakePriority;
using testing::FakeScreenSaver;
using testing::FakeUrlOpener;
using testing::RecordingDialogs;

constexpr std::uint32_t kStartMs = 5000;
constexpr std::uint32_t kTickMs = 50;
constexpr int kTicks = 1200;  // a minute
constexpr std::uint8_t kAddress = 0;

// What the window showed after one poll tick.
struct TickSeen {
  std::string replies;
  std::string interfaceStatus;
  std::string chipStatus;
  std::string magnet;
  std::string position;
  bool operator==(const TickSeen&) const = default;
};

void PrintTo(const TickSeen& seen, std::ostream* out) {
  *out << "{" << seen.replies << " | " << seen.interfaceStatus << " | " << seen.chipStatus << " | "
       << seen.magnet << " | " << seen.position << "}";
}

// One row of the recording: its time since the recording began and the
// rest of its columns but the wall-clock time, which is the test's own.
struct RecordedRow {
  std::uint32_t timeMs = 0;
  std::string values;
};

// The main window and the analogue panel on a driver and a virtual clock,
// with the settings file in a folder of their own and "Continuously
// refreshed" recorded to a CSV file through the Chart window.
class ProgramWindow {
 public:
  ProgramWindow(ftdi::FtDriver& driver, platform::VirtualClock& clock,
                const std::filesystem::path& folder)
      : clock_(clock),
        folder_(folder),
        link_(state_, driver, clock, dialogs_,
              platform::SettingsBesideExecutable(folder / "orvexa-interface")),
        system_(clock, priority_) {
    form_ = std::make_unique<TForm1>(MainWindowServices{
        state_, link_, system_, dialogs_, clock, screenSaver_, urlOpener_, "https://x.example/"});
    form_->Timer1->stop();
    panel_ = std::make_unique<panel::TForm2>(form_.get());
    form_->SetPanel(panel_.get());
    dialogs_.fileAnswers.push_back((folder_ / "readouts.csv").string());
    form_->Chart->Recording->BtnRecord->click();
    EXPECT_TRUE(form_->Chart->Recording->Recording());
  }
  ~ProgramWindow() {
    panel_.reset();
    form_.reset();
  }

  TickSeen Tick() {
    clock_.AdvanceMs(kTickMs);
    form_->Timer1Timer();
    return {form_->LblReplies->text().toStdString(), form_->StatusPanelText(0).toStdString(),
            form_->StatusPanelText(1).toStdString(), form_->LblMagnetSt->text().toStdString(),
            form_->LblPosRel->text().toStdString()};
  }

  // The recording stopped and read back.
  std::vector<RecordedRow> Recorded() {
    chart::RecordingBar& bar = *form_->Chart->Recording;
    bar.BtnStop->click();
    bar.WaitUntilWritten();
    std::ifstream in(folder_ / "readouts.csv");
    std::vector<RecordedRow> rows;
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
      const std::size_t time = line.find(',');
      const std::size_t wall = line.rfind(',');
      rows.push_back({static_cast<std::uint32_t>(std::stoul(line.substr(0, time))),
                      line.substr(time, wall - time)});
    }
    return rows;
  }

  std::vector<std::string> Messages() const { return dialogs_.Texts(); }

 private:
  platform::VirtualClock& clock_;
  std::filesystem::path folder_;
  RecordingDialogs dialogs_;
  link::SharedState state_;
  link::InterfaceLink link_;
  FakePriority priority_;
  platform::SystemServices system_;
  FakeScreenSaver screenSaver_;
  FakeUrlOpener urlOpener_;
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<panel::TForm2> panel_;
};

// What the program showed over the minute.
struct Session {
  std::vector<TickSeen> ticks;
  std::vector<RecordedRow> rows;
  std::vector<std::string> messages;
};

class CaptureReplayTest : public ::testing::Test {
 protected:
  CaptureReplayTest()
      : folder_(std::filesystem::temp_directory_path() / orvexa::testing::TestFolderName()) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "captured");
    std::filesystem::create_directories(folder_ / "replayed");
  }
  ~CaptureReplayTest() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path CaptureFile() const { return folder_ / "bench.capture.jsonl"; }

  // The minute on the virtual box, its faults brought about by the bench at
  // fixed ticks, captured from the program's start.
  Session RunOnTheBench() {
    platform::VirtualClock clock(kStartMs);
    sim::SimDriver sim(clock);
    sim::VirtualBox& box = sim.AddBox("ORX001");
    sim::VirtualChip& chip = box.AddChip(kAddress);
    chip.SetMagnet({.angleDegrees = 30.0, .speedHz = 0.3});
    capture::CaptureDriver capture(sim, clock);
    capture::CaptureHeader header;
    header.program = "orvexa-interface";
    header.driver = "virtual";
    EXPECT_EQ(capture.Start(
                  {CaptureFile(), header, capture::CaptureSettings::kDefaultSizeLimitBytes, {}}),
              "");

    const std::vector<std::pair<int, std::function<void()>>> bench = {
        {100, [&] { LateReplies(box, sim::ReplyFault::Delay); }},
        {200, [&] { LateReplies(box, sim::ReplyFault::Drop); }},
        {300, [&] { box.Unplug(); }},
        {360, [&] { box.Plug(); }},
        {500, [&] { box.AddChip(3).SetMagnet({.angleDegrees = 90.0}); }},
        {600, [&] { box.RemoveChip(*box.Chips().back()); }},
        {700, [&] { MagnetAt(chip, sim::MagnetDistance::TooFar); }},
        {800, [&] { MagnetAt(chip, sim::MagnetDistance::InRange); }},
    };
    Session session;
    {
      ProgramWindow program(capture, clock, folder_ / "captured");
      std::size_t next = 0;
      for (int tick = 0; tick < kTicks; ++tick) {
        if (next < bench.size() && bench[next].first == tick) {
          bench[next++].second();
        }
        session.ticks.push_back(program.Tick());
      }
      session.rows = program.Recorded();
      session.messages = program.Messages();
    }
    capture.Stop();
    return session;
  }

  // The same minute on a replay of the capture; the bench does nothing.
  Session Replay() {
    capture::CaptureReading reading = capture::ReadCapture(CaptureFile());
    EXPECT_EQ(reading.error, "");
    platform::VirtualClock clock(kStartMs);
    capture::ReplayDriver replay(std::move(*reading.capture), clock,
                                 capture::ReplayMatching::Following,
                                 [this](const std::string& notice) { notices_.push_back(notice); });
    Session session;
    ProgramWindow program(replay, clock, folder_ / "replayed");
    for (int tick = 0; tick < kTicks; ++tick) {
      session.ticks.push_back(program.Tick());
    }
    session.rows = program.Recorded();
    session.messages = program.Messages();
    return session;
  }

  static void LateReplies(sim::VirtualBox& box, sim::ReplyFault fault) {
    box.Faults().replyFault = fault;
    box.Faults().replyFaultCount = 4;
    box.Faults().replyFaultCommand = 'V';
  }
  static void MagnetAt(sim::VirtualChip& chip, sim::MagnetDistance distance) {
    sim::MagnetState magnet = chip.Magnet();
    magnet.distance = distance;
    chip.SetMagnet(magnet);
  }

  std::filesystem::path folder_;
  std::vector<std::string> notices_;
};

// The rows' values side by side, and their times within a millisecond.
void ExpectSameRows(const std::vector<RecordedRow>& replayed,
                    const std::vector<RecordedRow>& captured) {
  ASSERT_EQ(replayed.size(), captured.size());
  for (std::size_t i = 0; i < captured.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    EXPECT_EQ(replayed[i].values, captured[i].values);
    EXPECT_NEAR(replayed[i].timeMs, captured[i].timeMs, 1);
  }
}

TEST_F(CaptureReplayTest, AReplayedMinuteOfFaultsShowsWhatTheUserSaw) {
  const Session captured = RunOnTheBench();
  // The bench's faults reached the program.
  auto rowsWith = [&captured](const std::string& text) {
    return std::count_if(captured.rows.begin(), captured.rows.end(), [&text](const auto& row) {
      return row.values.find(text) != std::string::npos;
    });
  };
  EXPECT_GE(rowsWith("No reply"), 8);
  EXPECT_GE(rowsWith("No readouts: the box is unplugged"), 1);
  EXPECT_GE(rowsWith("Readouts resumed"), 1);
  EXPECT_GE(rowsWith("too far"), 10);
  EXPECT_FALSE(captured.messages.empty());  // the second chip

  const Session replayed = Replay();
  EXPECT_EQ(notices_, std::vector<std::string>{});
  ExpectSameRows(replayed.rows, captured.rows);
  EXPECT_EQ(replayed.ticks, captured.ticks);
  EXPECT_EQ(replayed.messages, captured.messages);
}

}  // namespace
}  // namespace orvexa::mainwindow
