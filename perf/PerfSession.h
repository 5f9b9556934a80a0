#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "PerfRun.h"

class QWindow;

namespace orvexa::mainwindow {
class TForm1;
}

namespace orvexa::capture {
class CaptureDriver;
}

namespace orvexa::perf {

class CaptureAlternation;
class DriverCpuMeter;
class ReadoutCountingDriver;
class SleepCountingClock;
class TickCpuMeter;

// Drives the running program through the measurement, as a user would:
// waits for the main window to appear, then for the poll cycle to find the
// chip, ticks "Continuously refreshed" for the run's length, then shows the
// analogue panel and times it, and closes the main window. Every step runs
// from the program's own message loop.
class PerfSession final : public QObject {
 public:
  using Instant = std::chrono::steady_clock::time_point;

  // `capture` is the program's driver, on which --capture starts and stops
  // captures into `scratch`.
  PerfSession(mainwindow::TForm1& mainWindow, ReadoutCountingDriver& counter,
              capture::CaptureDriver& capture, const DriverCpuMeter& driverCpu,
              SleepCountingClock& clock, const PerfOptions& options, std::filesystem::path scratch,
              Instant mainEntered, PerfResults& results);
  ~PerfSession() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MainWindowShown();
  // Calls `then` once `ready` holds, looking every few milliseconds; ends
  // the program with exit code 1 when it does not hold within a minute.
  void WhenReady(std::function<bool()> ready, std::function<void()> then);
  void StartRefreshRun();
  void EndRefreshRun();
  void ShowPanel(std::function<void()> then);
  void ShowChart(std::function<void()> then);
  void TimePanel();
  void TimeChart();
  void Finish(int exitCode = 0);

  mainwindow::TForm1& mainWindow_;
  ReadoutCountingDriver& counter_;
  capture::CaptureDriver& capture_;
  CaptureAlternation* captureAlternation_ = nullptr;  // a child, during the run
  const DriverCpuMeter& driverCpu_;
  SleepCountingClock& clock_;
  std::unique_ptr<TickCpuMeter> tickMeter_;
  const PerfOptions options_;
  const std::filesystem::path scratch_;
  const Instant mainEntered_;
  PerfResults& results_;
  QWindow* watchedWindow_ = nullptr;
  QTimer poll_;
  std::function<bool()> ready_;
  std::function<void()> then_;
  Instant readySince_;
  Instant refreshStart_;
  double refreshStartCpu_ = 0.0;
  long refreshStartWakeUps_ = 0;
  long refreshStartSleeps_ = 0;
  double refreshStartSleepCpu_ = 0.0;
  double refreshStartDriverCpu_ = 0.0;
};

}  // namespace orvexa::perf
