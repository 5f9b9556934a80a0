// A recording on a disk that stalls: the rows it took are written once the
// disk goes on, and the message counts the rows in the file; a program that
// ends while the disk stalls waits only a moment and tells what the file
// holds.
#include <QCoreApplication>
#include <QLabel>

#include "ChartFixture.h"
#include "StalledDisk.h"

namespace orvexa::chart::testing {
namespace {

class StalledDiskTest : public ChartFixture {
 protected:
  // A disk that falls 4 KiB behind fails the recording.
  StalledDiskTest() { MakeWindow(4096); }

  // Records readouts to the stalled disk until its recording fails; gives
  // the rows it took.
  std::uint64_t RecordUntilTheDiskFallsBehind(StalledDisk& disk) {
    RecordTo(disk.Path());
    EXPECT_TRUE(Bar().Recording());
    std::uint64_t readouts = 0;
    while (Bar().Recording() && readouts < 1000) {
      Read(kQuarterTurn);
      ++readouts;
    }
    EXPECT_FALSE(Bar().Recording());
    // The readout that found the queue full was not taken.
    return readouts - 1;
  }

  void LetTheEventLoopRun() {
    for (int i = 0; i < 3; ++i) {
      Read(kQuarterTurn);
      QCoreApplication::processEvents();
    }
  }
};

TEST_F(StalledDiskTest, EveryRowTakenIsWrittenOnceTheDiskGoesOnAndTheMessageCountsThem) {
  StalledDisk disk(folder_ / "stalled.csv");
  const std::uint64_t taken = RecordUntilTheDiskFallsBehind(disk);
  ASSERT_GT(taken, 10u);
  LetTheEventLoopRun();
  // What the file will hold is not known while the disk holds rows back.
  EXPECT_TRUE(dialogs_.messages.empty());
  const std::string waiting = Bar().LblRecording->text().toStdString();
  EXPECT_NE(waiting.find("Recorded to stalled.csv: 0 rows, "), std::string::npos) << waiting;
  EXPECT_NE(waiting.find("; " + std::to_string(taken) +
                         " rows wait for the disk; stopped: the disk does not keep up"),
            std::string::npos)
      << waiting;

  const std::string file = disk.TakeUntilClosed();
  EXPECT_EQ(RowsIn(file), taken);
  LetTheEventLoopRun();
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text, "The recording to " + disk.Path().string() +
                                           " stopped: the disk does not keep up. The file holds "
                                           "all " +
                                           std::to_string(taken) + " rows recorded.");
  const std::string done = Bar().LblRecording->text().toStdString();
  EXPECT_EQ(done.rfind("Recorded to stalled.csv: " + std::to_string(taken) + " rows, ", 0), 0u)
      << done;
  EXPECT_EQ(done.find("wait for the disk"), std::string::npos) << done;
}

TEST_F(StalledDiskTest, AProgramThatEndsWaitsTwoSecondsAndTellsWhatTheFileHolds) {
  StalledDisk disk(folder_ / "stalled.csv");
  const std::uint64_t taken = RecordUntilTheDiskFallsBehind(disk);
  EndTheProgramOnAStalledDisk();
  // Told at once: the program is on its way out.
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text,
            "The recording to " + disk.Path().string() +
                " could not be finished: the disk does not keep up; the disk did not take the "
                "rest within 2 s. The file holds 0 of the " +
                std::to_string(taken) + " rows recorded.");
  EXPECT_TRUE(disk.TakeWhatIsThere().empty());
  // Given up: when the disk goes on, no row follows the one it held up.
  EXPECT_EQ(RowsIn(disk.TakeUntilClosed()), 0u);
  LetTheEventLoopRun();
  EXPECT_EQ(dialogs_.messages.size(), 1u);
}

}  // namespace
}  // namespace orvexa::chart::testing
