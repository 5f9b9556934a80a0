#include "FigureTable.h"

#include <algorithm>
#include <cstdio>

namespace orvexa::perf {

namespace {

constexpr double kReadoutsPerSecondGoal = 19.5;
// The panel's repaints of its needles come on top when it is shown.
constexpr double kCpuShareGoalPanelHidden = 0.012;
constexpr double kCpuShareGoalPanelShown = 0.02;
constexpr double kDialUpdateGoalMs = 2.0;
constexpr double kStartupGoalSeconds = 0.5;
constexpr double kPeakResidentGoalMiB = 80.0;

template <typename... Args>
std::string Format(const char* format, Args... args) {
  char text[160];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

std::string Timing(const DurationStats& stats) {
  return Format("%.3f ms (p95 %.3f, max %.3f, n=%d)", stats.medianMs, stats.p95Ms, stats.maxMs,
                stats.samples);
}

void AddStartup(std::vector<Figure>& figures, const PerfResults& results) {
  if (results.processStartToShownSeconds) {
    const double seconds = *results.processStartToShownSeconds;
    figures.push_back({"start-up: process start to main window shown", Format("%.3f s", seconds),
                       "<= 0.5 s", seconds <= kStartupGoalSeconds});
  }
  figures.push_back({"  of which main() to main window shown",
                     Format("%.3f s", results.mainToShownSeconds), "", std::nullopt});
}

void AddRefresh(std::vector<Figure>& figures, const PerfResults& results,
                const PerfOptions& options) {
  const double wall = results.refreshWallSeconds;
  const double rate = wall > 0 ? results.outputRequests / wall : 0.0;
  const double answeredRate = wall > 0 ? results.answeredRequests / wall : 0.0;
  const double cpuShare = wall > 0 ? results.refreshCpuSeconds / wall : 0.0;
  const std::string during =
      Format(" (%.0f s%s%s)", wall, options.panelShown ? ", panel shown" : ", panel hidden",
             options.magnetStill ? ", magnet still" : "");
  figures.push_back({"readouts per second" + during, Format("%.2f", rate), ">= 19.5",
                     rate >= kReadoutsPerSecondGoal});
  figures.push_back(
      {"  answered readouts per second", Format("%.2f", answeredRate), "", std::nullopt});
  figures.push_back({"  longest gap between two readouts", Format("%.1f ms", results.longestGapMs),
                     "", std::nullopt});
  figures.push_back(
      {"  gaps of more than 75 ms", Format("%d", results.missedTicks), "", std::nullopt});
  const double cpuGoal = options.panelShown ? kCpuShareGoalPanelShown : kCpuShareGoalPanelHidden;
  figures.push_back({"CPU seconds per wall second" + during, Format("%.4f", cpuShare),
                     Format("<= %.3g", cpuGoal), cpuShare <= cpuGoal});
  if (wall > 0) {
    const double tickCpu = results.tickCpuSeconds / wall;
    figures.push_back({"  of which in poll ticks",
                       Format("%.4f (%ld ticks)", tickCpu, results.ticks), "", std::nullopt});
    figures.push_back({"    of which in the driver's calls (link and virtual box)",
                       Format("%.4f", results.driverCpuSeconds / wall), "", std::nullopt});
    figures.push_back({"      of which asleep in the link's waits and pauses",
                       Format("%.4f (%.0f sleeps/s)", results.sleepCpuSeconds / wall,
                              static_cast<double>(results.sleeps) / wall),
                       "", std::nullopt});
    figures.push_back({"  outside poll ticks (event loop, paints, other threads)",
                       Format("%.4f", cpuShare - tickCpu), "", std::nullopt});
  }
  const double wakeUps = wall > 0 ? static_cast<double>(results.refreshWakeUps) / wall : 0.0;
  figures.push_back({"  wake-ups per second (voluntary task switches)", Format("%.0f", wakeUps), "",
                     std::nullopt});
}

void AddPanel(std::vector<Figure>& figures, const PerfResults& results) {
  const std::string size = Format(" (view %dx%d)", results.panelViewWidth, results.panelViewHeight);
  const DurationStats& dial = results.dialUpdate.duration;
  figures.push_back({"UpdateDial with its repaint" + size, Timing(dial), "<= 2 ms",
                     dial.medianMs <= kDialUpdateGoalMs});
  figures.push_back({"  repainted share of the view per update",
                     Format("%.1f %% (%d paints)", 100.0 * results.dialUpdate.paintedShare,
                            results.dialUpdate.paints),
                     "", std::nullopt});
  figures.push_back({"position scale redraw (SkalaJePozicija)",
                     Timing(results.positionScale.duration), "", std::nullopt});
  figures.push_back(
      {"tacho scale redraw (SkalaJeTaho)", Timing(results.tachoScale.duration), "", std::nullopt});
}

}  // namespace

std::vector<Figure> FiguresOf(const PerfResults& results, const PerfOptions& options) {
  std::vector<Figure> figures;
  AddStartup(figures, results);
  if (results.refreshRan) {
    AddRefresh(figures, results, options);
  }
  if (results.panelTimed) {
    AddPanel(figures, results);
  }
  figures.push_back({"peak resident memory", Format("%.1f MiB", results.peakResidentMiB),
                     "<= 80 MiB", results.peakResidentMiB <= kPeakResidentGoalMiB});
  return figures;
}

void PrintTable(std::ostream& out, const std::vector<Figure>& figures) {
  std::size_t nameWidth = 6;
  std::size_t valueWidth = 5;
  for (const Figure& figure : figures) {
    nameWidth = std::max(nameWidth, figure.name.size());
    valueWidth = std::max(valueWidth, figure.value.size());
  }
  const auto row = [&](const std::string& name, const std::string& value, const std::string& goal,
                       const std::string& verdict) {
    out << name << std::string(nameWidth - name.size() + 2, ' ') << value
        << std::string(valueWidth - value.size() + 2, ' ') << goal
        << std::string(goal.size() < 10 ? 10 - goal.size() : 1, ' ') << verdict << '\n';
  };
  row("figure", "value", "goal", "");
  out << std::string(nameWidth + valueWidth + 24, '-') << '\n';
  for (const Figure& figure : figures) {
    row(figure.name, figure.value, figure.goal,
        figure.met ? (*figure.met ? "met" : "NOT MET") : "");
  }
}

}  // namespace orvexa::perf
