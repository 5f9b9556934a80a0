// "Record…" and "Stop" in the Chart window: every readout between them in
// the file, the folder remembered, and one message for a failure, shown
// from the event loop.
#include <QDateTime>
#include <QLabel>
#include <QPushButton>

#include <fstream>
#include <functional>
#include <utility>
#include <vector>

#include "ChartFixture.h"
#include "platform/IniSettingsFile.h"

namespace orvexa::chart::testing {
namespace {

// Records readouts through the bar's own buttons, with the file question answered in advance, and
// checks where a recording shows: in the bar's labels, in the messages and in the file, which
// Lines splits up. Times in the file count from the start of the recording and a Read moves the
// clock on 50 ms, so in an unbroken run row n is at n * 50 ms. Writing goes on apart from clicks
// and readouts, so tests call WaitUntilWritten before they read the file or look for a failed
// write.
std::vector<std::string> Lines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

class RecordingBarTest : public ChartFixture {
 protected:
  // The time of day the bar gives a readout's time in.
  static std::string TimeOfDay(double seconds) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(seconds * 1000))
        .toString(QStringLiteral("HH:mm:ss"))
        .toStdString();
  }
  std::string ReadoutsLine() const {
    // Asks isHidden rather than isVisible, as a label in a window that is not shown counts as not
    // visible even when the bar has not hidden it.
    return window_->Recording->LblReadouts->isHidden()
               ? std::string()
               : window_->Recording->LblReadouts->text().toStdString();
  }
};

TEST_F(RecordingBarTest, EveryReadoutFromRecordToStopIsARowOfTheFile) {
  const auto path = folder_ / "run.csv";
  // Comes before the recording, so it must stay out of the file: the first row holds position 0,
  // not 1.
  Read(1);
  RecordTo(path);
  EXPECT_TRUE(dialogs_.lastFileOptions.confirmOverwrite);
  EXPECT_EQ(dialogs_.lastFileOptions.filter, "CSV files|*.csv");
  ASSERT_TRUE(Bar().Recording());
  EXPECT_FALSE(Bar().BtnRecord->isEnabled());
  for (int i = 0; i < 30; ++i) {
    Read(static_cast<std::uint16_t>(i));
  }
  ReadFailed();
  Read(2);
  Bar().WaitUntilWritten();
  // 30 readouts, a failed one and one more make 32 rows, and 32 * 50 ms = 1.6 s is cut to whole
  // seconds.
  EXPECT_EQ(Bar().LblRecording->text(), "Recording to run.csv: 32 rows, 00:00:01");
  Bar().BtnStop->click();
  Read(3);  // after Stop: not recorded
  Bar().WaitUntilWritten();

  const auto lines = Lines(path);
  ASSERT_EQ(lines.size(), 33u);
  EXPECT_EQ(lines[0].substr(0, 8), "time_ms,");
  EXPECT_EQ(lines[1].substr(0, 5), "50,0,");  // 50 ms after "Record…"
  // The failed readout is row 31, at 31 * 50 = 1550 ms, with its values empty and the reason in
  // the sixth column.
  EXPECT_EQ(lines[31].substr(0, 21), "1550,,,,,No reply,,,,");
  // The row ends in the UTC time, 24 characters long: 1.6 s after the recording began at
  // 12:34:56.050.
  EXPECT_EQ(lines[32].substr(lines[32].size() - 24), "2024-05-01T12:34:57.650Z");
  EXPECT_EQ(Bar().LblRecording->text(), "Recorded to run.csv: 32 rows, 00:00:01");
  EXPECT_TRUE(Bar().BtnRecord->isEnabled());
  EXPECT_FALSE(Bar().BtnStop->isEnabled());
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(RecordingBarTest, TheNextRecordingStartsInTheFolderOfTheLast) {
  // A neighbour in the section that also takes the folder; the last check makes sure that saving
  // the folder leaves it alone.
  platform::IniSettingsFile(SettingsFile()).WriteString("Port Options", "Last Opened", "ORX001");
  dialogs_.fileAnswers.push_back(std::nullopt);  // cancelled: nothing happens
  Bar().BtnRecord->click();
  EXPECT_EQ(dialogs_.lastFileOptions.startFolder, "");
  EXPECT_FALSE(Bar().Recording());

  RecordTo(folder_ / "first.csv");
  Bar().BtnStop->click();
  // Cancelled again, as only the folder the question starts in matters here.
  dialogs_.fileAnswers.push_back(std::nullopt);
  Bar().BtnRecord->click();
  EXPECT_EQ(dialogs_.lastFileOptions.startFolder, folder_.string());
  const platform::IniSettingsFile settings(SettingsFile());
  EXPECT_EQ(settings.ReadString("Port Options", "Last Record Folder", ""), folder_.string());
  EXPECT_EQ(settings.ReadString("Port Options", "Last Opened", ""), "ORX001");
}

TEST_F(RecordingBarTest, AFileThatCannotBeMadeIsToldAndNothingIsRecorded) {
  RecordTo(folder_ / "missing" / "run.csv");
  EXPECT_FALSE(Bar().Recording());
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].icon, platform::MessageIcon::Warning);
  // Searching backwards from position 0 can match only at the very start, so this compares the
  // beginning and leaves the rest of the message open.
  EXPECT_EQ(
      dialogs_.messages[0].text.rfind("Unable to record to " + (folder_ / "missing").string(), 0),
      0u)
      << dialogs_.messages[0].text;
}

TEST_F(RecordingBarTest, AWriteFailureIsToldOnceFromTheEventLoopWhateverFindsItFirst) {
  // On Linux this device opens like a file but fails every write as a full disk would, so the
  // recording starts and then breaks.
  if (!std::filesystem::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full here";
  }
  const std::pair<const char*, std::function<void()>> finders[] = {
      {"the next readout", [this] { Read(kQuarterTurn); }},
      {"Stop", [this] { Bar().BtnStop->click(); }},
  };
  // The second pass also shows that a new recording can start after one that failed.
  for (const auto& [finder, find] : finders) {
    SCOPED_TRACE(finder);
    dialogs_.messages.clear();
    RecordTo("/dev/full");
    ASSERT_TRUE(Bar().Recording());
    Bar().WaitUntilWritten();  // the header failed; nothing looked at it yet
    find();
    // Not from within the readout or the click that found the failure.
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_FALSE(Bar().Recording());
    // Several rounds with further readouts, so that a message told twice would show up.
    for (int i = 0; i < 10; ++i) {
      Read(kQuarterTurn);
      QCoreApplication::processEvents();
    }
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text,
              "The recording to /dev/full stopped: No space left on device. The file holds no "
              "rows.");
    EXPECT_EQ(Bar().LblRecording->text(),
              "Recorded to full: 0 rows, 00:00:00; stopped: No space left on device");
    EXPECT_TRUE(Bar().BtnRecord->isEnabled());
  }
}

TEST_F(RecordingBarTest, WhileNoReadoutsArriveTheBarSaysSinceWhenAndWhyAndTheFileMarksIt) {
  const auto path = folder_ / "run.csv";
  Read(1);
  RecordTo(path);
  Read(2);
  const double lastReadout = Newest();
  EXPECT_EQ(ReadoutsLine(), "");
  // Every tick without a readout tells why; the file notes each reason once.
  for (const char* why : {"Continuously refreshed is off", "the box is unplugged"}) {
    // 40 ticks are 2 s for each reason. With the last readout at 50 ms, the first reason begins at
    // 100 ms and the second at 2100, while the line in the bar keeps the time of that readout
    // through both.
    for (int tick = 0; tick < 40; ++tick) {
      clock_.AdvanceMs(50);
      window_->NoReadouts(why);
    }
    EXPECT_EQ(ReadoutsLine(), "No readouts since " + TimeOfDay(lastReadout) + ": " + why);
  }
  Bar().WaitUntilWritten();
  // One readout and two notes make 3 rows, although 80 ticks went by; the last was at 4050 ms.
  EXPECT_EQ(Bar().LblRecording->text(), "Recording to run.csv: 3 rows, 00:00:04");

  window_->ReadoutsResumed("the box is back");
  // The clock counts in units of 100 ns, so 1e7 of them are a second; with the wall time it
  // started at, this gives seconds since the epoch. It is taken before the next Read, which moves
  // the clock on.
  const double resumed = static_cast<double>(clock_.Now()) / 1e7 + kStartWallMs / 1000.0;
  Read(3);
  EXPECT_EQ(ReadoutsLine(), "Readouts resumed at " + TimeOfDay(resumed) + ": the box is back");
  Bar().BtnStop->click();
  EXPECT_EQ(ReadoutsLine(), "");
  window_->NoReadouts("the box is unplugged");  // not recording: nothing noted
  Bar().WaitUntilWritten();

  const auto lines = Lines(path);
  // The header and five rows; the reason given after the stop added none.
  ASSERT_EQ(lines.size(), 6u);
  const std::string starts[] = {"50,2,", "100,,,,,No readouts: Continuously refreshed is off,,,,",
                                "2100,,,,,No readouts: the box is unplugged,,,,",
                                "4050,,,,,Readouts resumed: the box is back,,,,", "4100,3,"};
  for (std::size_t i = 0; i < std::size(starts); ++i) {
    EXPECT_EQ(lines[i + 1].rfind(starts[i], 0), 0u) << lines[i + 1];
  }
}

}  // namespace
}  // namespace orvexa::chart::testing
