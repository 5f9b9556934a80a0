#include "PerfSession.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <iostream>

#include "CaptureCost.h"
#include "ChartTiming.h"
#include "CpuAccounting.h"
#include "DriverCpuMeter.h"
#include "ProcessFigures.h"
#include "ReadoutCountingDriver.h"
#include "chart/ChartWindow.h"
#include "mainwindow/USBtoOrvexa_Main.h"
#include "panel/AnaloguePanel.h"

namespace orvexa::perf {

namespace {

constexpr int kReadyPollMs = 5;
// A box that never answers would otherwise keep the measurement waiting for
// ever; a readied program takes a few seconds even on a loaded machine.
constexpr auto kReadyLimit = std::chrono::seconds(60);
// Lets the window manager's and the first paints' events die down before
// the panel is timed.
constexpr int kPanelSettleMs = 300;
// The Chart window's size when it is timed.
constexpr int kChartWidth = 650;
constexpr int kChartHeight = 600;

double MillisecondsBetween(PerfSession::Instant from, PerfSession::Instant to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

PerfSession::PerfSession(mainwindow::TForm1& mainWindow, ReadoutCountingDriver& counter,
                         capture::CaptureDriver& capture, const DriverCpuMeter& driverCpu,
                         SleepCountingClock& clock, const PerfOptions& options,
                         std::filesystem::path scratch, Instant mainEntered, PerfResults& results)
    : QObject(&mainWindow),
      mainWindow_(mainWindow),
      counter_(counter),
      capture_(capture),
      driverCpu_(driverCpu),
      clock_(clock),
      options_(options),
      scratch_(std::move(scratch)),
      mainEntered_(mainEntered),
      results_(results) {
  poll_.setInterval(kReadyPollMs);
  connect(&poll_, &QTimer::timeout, this, [this] {
    if (!ready_()) {
      if (std::chrono::steady_clock::now() - readySince_ > kReadyLimit) {
        poll_.stop();
        std::cerr << "orvexa-perf: not ready after "
                  << std::chrono::duration_cast<std::chrono::seconds>(kReadyLimit).count()
                  << " s (no chip found, or its replies keep failing); nothing measured\n";
        Finish(1);
      }
    } else {
      poll_.stop();
      // Moved out first: `then` may wait for something else.
      std::function<void()> then = std::move(then_);
      then();
    }
  });
  watchedWindow_ = mainWindow_.windowHandle();
  if (watchedWindow_ != nullptr) {
    watchedWindow_->installEventFilter(this);
  }
}

PerfSession::~PerfSession() = default;

bool PerfSession::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_ && event->type() == QEvent::Expose && watchedWindow_->isExposed()) {
    watchedWindow_->removeEventFilter(this);
    watchedWindow_ = nullptr;
    // The expose is answered by painting the window at once; this runs
    // right after that first frame.
    QTimer::singleShot(0, this, [this] { MainWindowShown(); });
  }
  return false;
}

void PerfSession::MainWindowShown() {
  results_.processStartToShownSeconds = SecondsSinceProcessStart();
  results_.mainToShownSeconds =
      MillisecondsBetween(mainEntered_, std::chrono::steady_clock::now()) / 1000.0;
  if (options_.startupOnly) {
    Finish();
    return;
  }
  // The poll cycle has found the chip and shown its configuration once it has
  // read all its registers and the tick has ended with "Continuously
  // refreshed" usable.
  WhenReady(
      [this] { return counter_.FullReadRequests() > 0 && mainWindow_.CbBeriSkoz->isEnabled(); },
      [this] {
        const auto showChartThenRun = [this] {
          if (options_.chartShown) {
            ShowChart([this] { StartRefreshRun(); });
          } else {
            StartRefreshRun();
          }
        };
        if (options_.panelShown) {
          ShowPanel(showChartThenRun);
        } else {
          showChartThenRun();
        }
      });
}

void PerfSession::WhenReady(std::function<bool()> ready, std::function<void()> then) {
  ready_ = std::move(ready);
  then_ = std::move(then);
  readySince_ = std::chrono::steady_clock::now();
  poll_.start();
}

void PerfSession::StartRefreshRun() {
  // The box is ticked in the design; a user ticks it only if it is not.
  if (!mainWindow_.CbBeriSkoz->isChecked()) {
    mainWindow_.CbBeriSkoz->click();
  }
  counter_.StartCounting();
  refreshStart_ = std::chrono::steady_clock::now();
  refreshStartCpu_ = ProcessCpuSeconds();
  refreshStartWakeUps_ = VoluntarySwitches();
  refreshStartSleeps_ = clock_.sleeps;
  refreshStartSleepCpu_ = clock_.sleepCpuSeconds;
  refreshStartDriverCpu_ = driverCpu_.cpuSeconds;
  tickMeter_ = std::make_unique<TickCpuMeter>(*mainWindow_.Timer1);
  if (options_.captureCost) {
    captureAlternation_ = new CaptureAlternation(
        capture_, scratch_, std::chrono::seconds(options_.captureStretchSeconds), this);
    captureAlternation_->Start();
  }
  QTimer::singleShot(options_.seconds * 1000, Qt::PreciseTimer, this, [this] { EndRefreshRun(); });
}

void PerfSession::EndRefreshRun() {
  if (captureAlternation_ != nullptr) {
    results_.captureCost = captureAlternation_->Finish();
  }
  counter_.StopCounting();
  const Instant end = std::chrono::steady_clock::now();
  results_.refreshRan = true;
  results_.refreshWallSeconds = MillisecondsBetween(refreshStart_, end) / 1000.0;
  results_.refreshCpuSeconds = ProcessCpuSeconds() - refreshStartCpu_;
  results_.refreshWakeUps = VoluntarySwitches() - refreshStartWakeUps_;
  results_.sleeps = clock_.sleeps - refreshStartSleeps_;
  results_.sleepCpuSeconds = clock_.sleepCpuSeconds - refreshStartSleepCpu_;
  results_.driverCpuSeconds = driverCpu_.cpuSeconds - refreshStartDriverCpu_;
  results_.ticks = tickMeter_->ticks;
  results_.tickCpuSeconds = tickMeter_->cpuSeconds;
  tickMeter_.reset();

  const std::vector<Instant>& requests = counter_.Requests();
  results_.outputRequests = static_cast<int>(requests.size());
  results_.answeredRequests = counter_.AnsweredRequests();
  // The gaps include the ones at both ends of the run.
  const double missedGapMs = 1.5 * mainWindow_.Timer1->interval();
  Instant previous = refreshStart_;
  const auto noteGap = [&](Instant next) {
    const double gap = MillisecondsBetween(previous, next);
    results_.longestGapMs = std::max(results_.longestGapMs, gap);
    results_.missedTicks += gap > missedGapMs ? 1 : 0;
    previous = next;
  };
  for (const Instant request : requests) {
    noteGap(request);
  }
  noteGap(end);

  // The panel is timed with the link quiet.
  mainWindow_.Timer1->stop();
  ShowPanel([this] { TimePanel(); });
}

void PerfSession::ShowPanel(std::function<void()> then) {
  panel::TForm2* panel = mainWindow_.Panel();
  if (!mainWindow_.cbDisplay->isChecked()) {
    mainWindow_.cbDisplay->click();
  }
  WhenReady(
      [panel] { return panel->windowHandle() != nullptr && panel->windowHandle()->isExposed(); },
      [this, then = std::move(then)] { QTimer::singleShot(kPanelSettleMs, this, then); });
}

void PerfSession::ShowChart(std::function<void()> then) {
  chart::ChartWindow* chart = mainWindow_.Chart;
  if (!mainWindow_.cbChart->isChecked()) {
    mainWindow_.cbChart->click();
  }
  chart->resize(kChartWidth, kChartHeight);
  WhenReady(
      [chart] { return chart->windowHandle() != nullptr && chart->windowHandle()->isExposed(); },
      [this, then = std::move(then)] { QTimer::singleShot(kPanelSettleMs, this, then); });
}

void PerfSession::TimePanel() {
  panel::TForm2& panel = *mainWindow_.Panel();
  results_.panelTimed = true;
  results_.panelViewWidth = panel.ImgView->width();
  results_.panelViewHeight = panel.ImgView->height();
  results_.dialUpdate = TimeDialUpdates(panel, options_.dialSamples);
  results_.tachoScale = TimeTachoScaleRedraws(panel, options_.scaleSamples);
  // The position dial last, as the panel's mode wants it.
  results_.positionScale = TimePositionScaleRedraws(panel, options_.scaleSamples);
  ShowChart([this] { TimeChart(); });
}

void PerfSession::TimeChart() {
  chart::ChartWindow& chart = *mainWindow_.Chart;
  std::uint32_t tick = FillChartWithAnHour(chart, clock_.TickCount());
  results_.chartTimed = true;
  results_.chartWidth = chart.width();
  results_.chartHeight = chart.height();
  ShowSpan(chart, 3600);
  results_.chartHour = TimeChartReadouts(chart, tick, options_.chartSamples);
  ShowSpan(chart, 60);
  results_.chartMinute = TimeChartReadouts(chart, tick, options_.chartSamples);
  Finish();
}

void PerfSession::Finish(int exitCode) {
  // Closing the main window switches the chip off and closes the link, as
  // the program does on every exit.
  mainWindow_.close();
  QCoreApplication::exit(exitCode);
}

}  // namespace orvexa::perf
