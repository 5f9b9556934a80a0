#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>

#include <filesystem>
#include <memory>
#include <utility>

#include "RecordingDialogs.h"
#include "TestFolderName.h"
#include "chart/ChartPlot.h"
#include "chart/ChartWindow.h"
#include "platform/VirtualClock.h"

namespace orvexa::chart::testing {

using orvexa::testing::RecordingDialogs;

inline constexpr std::uint16_t kQuarterTurn = 1024;          // of the 4096 counts of a turn
inline constexpr std::int64_t kStartWallMs = 1714566896000;  // 2024-05-01T12:34:56Z

// A readout of the position `counts` (of 4096) with the other values fixed.
inline chip::ReadoutRecord Reading(std::uint32_t tick, std::uint16_t counts, double speedHz = 0.0,
                                   std::uint16_t reg34 = 0) {
  chip::ReadoutRecord record;
  record.timeMs = tick;
  record.valid = true;
  record.relativeCounts = counts;
  record.resolution = 4096;
  record.rawPosition = counts;
  record.absoluteCounts = counts;
  record.magnet = chip::MagnetStatusOf(reg34);
  record.speedHz = speedHz;
  record.agcPercent = 50.0;
  return record;
}

// The Chart window alone on the virtual clock, with recorded dialogs and
// the settings file in a fresh folder; the wall clock runs with the virtual
// clock from 2024-05-01T12:34:56Z.
class ChartFixture : public ::testing::Test {
 protected:
  ChartFixture()
      : folder_(std::filesystem::temp_directory_path() / orvexa::testing::TestFolderName()) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    MakeWindow(RecordingWriter::kQueueLimitBytes);
  }
  ~ChartFixture() override {
    window_.reset();
    std::filesystem::remove_all(folder_);
  }

  std::filesystem::path SettingsFile() const { return folder_ / "orvexa-interface.ini"; }

  // The window again, its recordings failing once the disk falls
  // `queueLimitBytes` behind, capturing the link on `linkCapture`.
  void MakeWindow(std::size_t queueLimitBytes, LinkCaptureServices linkCapture = {}) {
    window_.reset();
    RecordingServices recording{clock_, dialogs_, [this] { return SettingsFile(); },
                                queueLimitBytes, std::move(linkCapture)};
    ChartServices services{std::move(recording), [this] {
                             return kStartWallMs + static_cast<std::int64_t>(clock_.Now() / 10'000);
                           }};
    window_ = std::make_unique<ChartWindow>(std::move(services), nullptr);
  }

  // A readout 50 ms after the last, at the position `counts`.
  void Read(std::uint16_t counts, double speedHz = 0.0, std::uint16_t reg34 = 0) {
    clock_.AdvanceMs(50);
    window_->AddReadout(Reading(clock_.TickCount(), counts, speedHz, reg34));
  }
  void ReadFailed() {
    clock_.AdvanceMs(50);
    window_->AddReadout(chip::FailedReadout(clock_.TickCount()));
  }

  RecordingBar& Bar() { return *window_->Recording; }
  // "Record…", answered with `path`.
  void RecordTo(const std::filesystem::path& path) {
    dialogs_.fileAnswers.push_back(path.string());
    Bar().BtnRecord->click();
  }

  // The program ends while the disk stalls: it waits the bar's exit wait
  // for the disk, and no more.
  void EndTheProgramOnAStalledDisk() {
    const std::uint32_t before = clock_.TickCount();
    Bar().FinishForExit();
    const std::uint32_t waited = clock_.TickCount() - before;
    EXPECT_GE(waited, RecordingBar::kExitWaitMs);
    EXPECT_LT(waited, RecordingBar::kExitWaitMs + 100);
  }

  void ShowWindow() {
    window_->resize(650, 600);
    window_->show();
    QCoreApplication::processEvents();
  }

  // Seconds since 1970 of the newest readout.
  double Newest() const { return window_->History().Samples().back().seconds; }

  std::filesystem::path folder_;
  platform::VirtualClock clock_{5000};
  RecordingDialogs dialogs_;
  std::unique_ptr<ChartWindow> window_;
};

}  // namespace orvexa::chart::testing
