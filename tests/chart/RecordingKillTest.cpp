// A recording survives its program being killed: every row handed over more
// than a second before the kill is in the file, whole and in order.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "TestFolderName.h"

namespace orvexa::chart {
namespace {

constexpr qint64 kFlushBoundMs = 1000;
// Long enough after the first row that some rows are due in the file
// however the child was scheduled while it started.
constexpr qint64 kRecordedBeforeKillMs = 2 * kFlushBoundMs;

TEST(RecordingKillTest, EveryRowUpToASecondBeforeAKillIsInTheFile) {
  const auto folder = std::filesystem::temp_directory_path() / testing::TestFolderName();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto path = folder / "killed.csv";

  QProcess child;
  child.start(QStringLiteral(ORVEXA_RECORDING_CHILD), {QString::fromStdString(path.string())});
  ASSERT_TRUE(child.waitForStarted());
  QElapsedTimer clock;
  clock.start();
  // When the child said it had handed over each count of rows.
  std::vector<std::pair<qint64, std::uint64_t>> handedOver;
  while (handedOver.empty() || clock.elapsed() - handedOver.front().first < kRecordedBeforeKillMs) {
    ASSERT_TRUE(child.waitForReadyRead(5000)) << child.readAllStandardError().toStdString();
    while (child.canReadLine()) {
      handedOver.emplace_back(clock.elapsed(), child.readLine().trimmed().toULongLong());
    }
  }
  child.kill();  // SIGKILL: no handler, no destructor runs
  const qint64 killedAt = clock.elapsed();
  ASSERT_TRUE(child.waitForFinished());
  ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
  // What it said last, read or not before the kill.
  std::uint64_t handedOverInAll = handedOver.back().second;
  while (child.canReadLine()) {
    handedOverInAll = child.readLine().trimmed().toULongLong();
  }

  std::uint64_t due = 0;
  for (const auto& [at, rows] : handedOver) {
    if (at <= killedAt - kFlushBoundMs) {
      due = rows;
    }
  }
  ASSERT_GT(due, 0u);

  std::ifstream in(path);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line.substr(0, 8), "time_ms,");
  std::uint64_t rows = 0;
  long lastTime = -1;
  while (std::getline(in, line)) {
    if (in.eof()) {
      break;  // a last line cut off by the kill is not a row
    }
    ++rows;
    const long time = std::stol(line.substr(0, line.find(',')));
    EXPECT_GT(time, lastTime) << "row " << rows;
    lastTime = time;
  }
  EXPECT_GE(rows, due);
  EXPECT_LE(rows, handedOverInAll);
  in.close();  // an open file cannot be removed on Windows
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace orvexa::chart
