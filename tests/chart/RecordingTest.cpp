// A recording: its header and rows, their times, and how it ends when the
// file cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestFolderName.h"
#include "chart/ReadoutTimeline.h"
#include "chart/RecordFolder.h"
#include "chart/Recording.h"
#include "chart/RecordingCsv.h"
#include "platform/IsoTime.h"

namespace orvexa::chart {
namespace {

// The tests run a Recording against a real file and compare the lines it leaves there. A recording
// is started with a tick count, takes readouts and notes, and is told to stop; the file is read
// only after WaitUntilWritten or WaitUntilClosed, since rows reach it after the call that adds
// them. Failures after the start are read from the recording itself. The last tests check the
// folder setting, the UTC text and the timeline that supply the wall times.
constexpr std::int64_t kMay2024 = 1714566896789;  // 2024-05-01T12:34:56.789Z

chip::ReadoutRecord Reading(std::uint32_t tick) {
  chip::ReadoutRecord record;
  record.timeMs = tick;
  record.valid = true;
  record.relativeCounts = 1024;
  record.resolution = 4096;
  record.rawPosition = 1024;
  record.absoluteCounts = 1024;
  record.magnet = chip::MagnetStatusOf(0);
  record.speedHz = 2.5;
  record.agcPercent = 56.25;
  return record;
}

std::vector<std::string> Lines(const std::filesystem::path& path) {
  // Binary mode keeps a carriage return in the line, so a wrong line ending fails the comparison
  // on Windows too.
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

class RecordingTest : public ::testing::Test {
 protected:
  RecordingTest() : folder_(std::filesystem::temp_directory_path() / testing::TestFolderName()) {
    // A run that was killed may have left its folder behind, and old files would mix with the new
    // ones.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  ~RecordingTest() override { std::filesystem::remove_all(folder_); }

  std::unique_ptr<Recording> Start(const std::filesystem::path& path,
                                   std::uint32_t startTick = 1000) {
    std::string failure;
    auto recording = Recording::Start(path, startTick, &failure);
    // EXPECT rather than ASSERT, because ASSERT works only in functions that return nothing.
    EXPECT_NE(recording, nullptr) << failure;
    return recording;
  }

  std::filesystem::path folder_;
};

TEST_F(RecordingTest, WritesTheHeaderAndOneRowPerReadoutAsTheyCome) {
  const auto path = folder_ / "run.csv";
  auto recording = Start(path);
  recording->Add(Reading(1050), kMay2024);
  // A failed readout keeps its row and both times, but its value columns stay empty, so that no
  // zero can pass for a measurement.
  recording->Add(chip::FailedReadout(1100), kMay2024 + 50);
  recording->Note("No readouts: the box is unplugged", 1150, kMay2024 + 100);
  // A text with a comma or quotes is put in quotes and its own quotes are doubled, so the row
  // still splits into ten columns.
  recording->Note("Box \"A\", then B", 1200, kMay2024 + 150);
  recording->WaitUntilWritten();
  // Written while the recording still runs, not only when it ends.
  EXPECT_EQ(Lines(path),
            (std::vector<std::string>{
                "time_ms,relative_counts,resolution,degrees,absolute_counts,magnet_status,"
                "speed_hz,speed_rpm,agc_percent,wall_time",
                "50,1024,4096,90.00,1024,Magnet in range,2.50,150.0,56.3,"
                "2024-05-01T12:34:56.789Z",
                "100,,,,,No reply,,,,2024-05-01T12:34:56.839Z",
                "150,,,,,No readouts: the box is unplugged,,,,2024-05-01T12:34:56.889Z",
                "200,,,,,\"Box \"\"A\"\", then B\",,,,2024-05-01T12:34:56.939Z"}));
  // Notes count as rows, the header does not.
  EXPECT_EQ(recording->RowsWritten(), 4u);
  recording->Stop();
  recording->WaitUntilClosed();
  EXPECT_FALSE(recording->Failure());
}

TEST_F(RecordingTest, TheTimeCountsFromTheStartAcrossAWrapOfTheTickCount) {
  // Unsigned subtraction carries the time over the wrap: 0x10 - 0xFFFFFFF0 is 0x20, which is 32
  // ms.
  EXPECT_EQ(RecordingRow(Reading(0x10), 0xFFFFFFF0u, kMay2024).substr(0, 3), "32,");
}

TEST_F(RecordingTest, AnExistingFileIsReplaced) {
  const auto path = folder_ / "old.csv";
  std::ofstream(path) << "old contents, longer than what the recording writes\n"
                      << "and a second line\n";
  auto recording = Start(path);
  recording->Stop();
  recording->WaitUntilClosed();
  // The one line is the header; appending to the two old lines would give three.
  EXPECT_EQ(Lines(path).size(), 1u);
}

TEST_F(RecordingTest, AFileThatCannotBeMadeGivesTheReason) {
  std::string failure;
  // The parent folder is not created on the way: Start gives null and puts the reason into the
  // string.
  EXPECT_EQ(Recording::Start(folder_ / "missing" / "run.csv", 0, &failure), nullptr);
  EXPECT_NE(failure.find("No such file"), std::string::npos) << failure;
}

TEST_F(RecordingTest, AFullDiskFailsTheRecordingAndNothingMoreIsWritten) {
  if (!std::filesystem::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full here";
  }
  // This device opens like a file and refuses each write for lack of space, so Start succeeds and
  // the failure shows only once the header is written.
  auto recording = Start("/dev/full");
  recording->WaitUntilWritten();
  ASSERT_TRUE(recording->Failure());
  EXPECT_NE(recording->Failure()->find("No space"), std::string::npos) << *recording->Failure();
  // A copy, to compare with after another row is added: the first reason must stay, and waiting
  // must still return on a failed recording.
  const std::string first = *recording->Failure();
  recording->Add(Reading(1050), kMay2024);
  recording->WaitUntilWritten();
  EXPECT_EQ(*recording->Failure(), first);
}

// An open file cannot be removed on Windows, so there it cannot vanish.
#ifndef _WIN32
TEST_F(RecordingTest, AFileRemovedWhileRecordingFailsTheRecording) {
  const auto path = folder_ / "run.csv";
  auto recording = Start(path);
  // The header has to be in the file first, so that the failure can come only from the removal.
  recording->WaitUntilWritten();
  std::filesystem::remove(path);
  // Writing to a removed file still succeeds on POSIX systems, so no write error reveals the loss;
  // the recording has to notice it by itself.
  recording->Add(Reading(1050), kMay2024);
  recording->WaitUntilWritten();
  ASSERT_TRUE(recording->Failure());
  EXPECT_EQ(*recording->Failure(), "the file was removed");
}
#endif

TEST_F(RecordingTest, ADiskThatFallsTooFarBehindFailsTheRecording) {
  std::string failure;
  // A queue too small for even the header: as if the disk had stalled.
  auto recording = Recording::Start(folder_ / "run.csv", 0, &failure, 16);
  // The file could be opened, so there is a recording; the overflow is told by Failure, already
  // set when Start returns.
  ASSERT_NE(recording, nullptr);
  ASSERT_TRUE(recording->Failure());
  EXPECT_EQ(*recording->Failure(), "the disk does not keep up");
}

TEST_F(RecordingTest, OnlyAFolderTheSettingsFileGivesBackAsItIsIsRemembered) {
  const auto settings = folder_ / "orvexa-interface.ini";
  // The order matters, as all cases share one settings file: a refused folder leaves the earlier
  // one in place, so the last three still expect the second.
  const std::pair<std::string, std::string> cases[] = {
      {"/home/me/runs", "/home/me/runs"},
      {"/home/me/my runs", "/home/me/my runs"},
      {"/home/me/runs ", "/home/me/my runs"},  // a blank at the end: not kept
      {"/home/me/a\nb", "/home/me/my runs"},   // a line break: not kept
      {"", "/home/me/my runs"},
  };
  for (const auto& [folder, remembered] : cases) {
    SCOPED_TRACE(folder);
    RememberRecordFolder(settings, folder);
    EXPECT_EQ(LastRecordFolder(settings), remembered);
  }
}

TEST(IsoTimeTest, MillisecondsSince1970AsUtc) {
  EXPECT_EQ(platform::IsoUtcText(0), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(platform::IsoUtcText(kMay2024), "2024-05-01T12:34:56.789Z");
  // The last millisecond of a leap day; one more would be March 1.
  EXPECT_EQ(platform::IsoUtcText(1709251199999), "2024-02-29T23:59:59.999Z");
  // 2100 is no leap year, though divisible by four: counting it as one would give February 29
  // here.
  EXPECT_EQ(platform::IsoUtcText(4107542400000), "2100-03-01T00:00:00.000Z");
}

TEST(ReadoutTimelineTest, FollowsTheTickCountAndNeverStepsBack) {
  std::int64_t wall = kMay2024;
  // The clock is captured by reference, so changing wall moves the time the timeline sees.
  ReadoutTimeline timeline([&wall] { return wall; });
  // The first call ties this tick to the system clock; later times are counted from it.
  EXPECT_EQ(timeline.WallMs(0xFFFFFFF0u), kMay2024);
  wall += 50;
  EXPECT_EQ(timeline.WallMs(0x00000022u), kMay2024 + 50);  // across the wrap
  // The system clock set back an hour: the readouts keep their spacing.
  wall -= 3'600'000;
  // 0x54 - 0x22 is 50 ticks, added to the last time given.
  EXPECT_EQ(timeline.WallMs(0x00000054u), kMay2024 + 100);
}

TEST(ReadoutTimelineTest, TakesOverASystemClockThatRunsAheadByMoreThanASecond) {
  std::int64_t wall = kMay2024;
  ReadoutTimeline timeline([&wall] { return wall; });
  timeline.WallMs(0);
  wall += 50 + 900;  // less than a second ahead: the tick count holds
  EXPECT_EQ(timeline.WallMs(50), kMay2024 + 50);
  wall = kMay2024 + 5000;
  // The ticks alone would give 100 ms after the start; the system clock is 4900 ms ahead of that,
  // so its time is taken.
  EXPECT_EQ(timeline.WallMs(100), kMay2024 + 5000);
  wall += 50;
  // Counting goes on from the time taken over: 5000 + 50.
  EXPECT_EQ(timeline.WallMs(150), kMay2024 + 5050);
}

}  // namespace
}  // namespace orvexa::chart
