/*
 * Compares the process's CPU use with and without a running capture by switching the capture on
 * and off from a timer within one run. Start opens a stretch without a capture, each timeout
 * closes the current stretch and opens the other kind, and Finish returns the totals.
 * AddCaptureCost turns those totals into rows of the figure table. capturing_ says which kind of
 * stretch is under way, and so which totals it is added to.
 */
#include "CaptureCost.h"

#include <system_error>
#include <utility>

#include "FigureTable.h"
#include "ProcessFigures.h"
#include "capture/CaptureDriver.h"

namespace orvexa::perf {

namespace {

constexpr double kCostRatioGoal = 1.1;
constexpr double kSecondsPerHour = 3600.0;

}  // namespace

CaptureAlternation::CaptureAlternation(capture::CaptureDriver& driver, std::filesystem::path folder,
                                       std::chrono::milliseconds stretch, QObject* parent)
    : QObject(parent), driver_(driver), folder_(std::move(folder)) {
  timer_.setInterval(stretch);
  // Qt's default coarse timer may be off by about 5 percent of the interval; the precise one keeps
  // the stretches close to equal.
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { Turn(); });
}

CaptureAlternation::~CaptureAlternation() {
  driver_.Stop();
}

void CaptureAlternation::Start() {
  figures_ = {};
  capturing_ = false;
  stretchStart_ = std::chrono::steady_clock::now();
  stretchStartCpu_ = ProcessCpuSeconds();
  timer_.start();
}

void CaptureAlternation::EndStretch() {
  const double cpu = ProcessCpuSeconds();
  const auto now = std::chrono::steady_clock::now();
  const double wall = std::chrono::duration<double>(now - stretchStart_).count();
  if (capturing_) {
    // The end line and the last lines are written here, inside the stretch
    // they belong to.
    driver_.Stop();
    // CPU time is read again after Stop, so the work of finishing the file is charged to the
    // capture.
    const double stopped = ProcessCpuSeconds();
    figures_.wallSecondsWith += wall;
    figures_.cpuSecondsWith += stopped - stretchStartCpu_;
    std::error_code error;
    figures_.bytes += std::filesystem::file_size(file_, error);
    if (const auto message = driver_.StopMessage()) {
      figures_.failure = *message;
    }
    ++figures_.stretches;
  } else {
    figures_.wallSecondsWithout += wall;
    figures_.cpuSecondsWithout += cpu - stretchStartCpu_;
  }
  // Both clocks are read afresh, so the bookkeeping above falls in neither stretch.
  stretchStart_ = std::chrono::steady_clock::now();
  stretchStartCpu_ = ProcessCpuSeconds();
}

void CaptureAlternation::Turn() {
  // This must come before the flip, since EndStretch picks the totals by the old value of
  // capturing_.
  EndStretch();
  capturing_ = !capturing_;
  if (capturing_) {
    // stretches counts finished captures, so the files are numbered from 1.
    file_ = folder_ / ("stretch-" + std::to_string(figures_.stretches + 1) + ".capture.jsonl");
    capture::CaptureHeader header =
        capture::HeaderForThisProgram("orvexa-perf", "virtual", std::nullopt);
    const std::string error = driver_.Start(
        {file_, std::move(header), capture::CaptureSettings::kDefaultSizeLimitBytes, {}});
    if (!error.empty()) {
      figures_.failure = error;
      timer_.stop();
    }
    // The start (the file made, the header written) counts to the stretch.
  }
}

CaptureCostFigures CaptureAlternation::Finish() {
  timer_.stop();
  // An unfinished pair is not counted: both kinds keep the same number of
  // stretches.
  if (capturing_) {
    driver_.Stop();
    std::error_code error;
    std::filesystem::remove(file_, error);
  }
  capturing_ = false;
  figures_.ran = figures_.stretches > 0;
  return figures_;
}

void AddCaptureCost(std::vector<Figure>& figures, const CaptureCostFigures& cost) {
  if (!cost.failure.empty()) {
    figures.push_back({"capture during the run", cost.failure, "", false});
  }
  if (!cost.ran || cost.wallSecondsWithout <= 0 || cost.wallSecondsWith <= 0) {
    return;
  }
  // CPU time is divided by wall time so that totals of different length compare. For example, 1.2
  // s of CPU in 60 s is 0.02, 1.29 s in 60 s is 0.0215, and the ratio 1.075 meets the goal.
  const double without = cost.cpuSecondsWithout / cost.wallSecondsWithout;
  const double with = cost.cpuSecondsWith / cost.wallSecondsWith;
  const double ratio = without > 0 ? with / without : 0.0;
  figures.push_back(
      {FigureText("CPU seconds per wall second with a capture and without (%d stretches "
                  "of each, %.0f s and %.0f s)",
                  cost.stretches, cost.wallSecondsWith, cost.wallSecondsWithout),
       FigureText("%.4f and %.4f: ratio %.3f", with, without, ratio), "<= 1.1",
       ratio <= kCostRatioGoal});
  // Scales the size to an hour of capturing: 2 MiB over 60 s of stretches with a capture gives 120
  // MiB.
  figures.push_back({"  the capture's size per hour of this run",
                     FigureText("%.1f MiB", static_cast<double>(cost.bytes) / (1024.0 * 1024.0) *
                                                kSecondsPerHour / cost.wallSecondsWith),
                     "", std::nullopt});
}

}  // namespace orvexa::perf
