/*
 * Turns the measurements of a run into rows of text with a verdict, then prints them as an aligned
 * table. FiguresOf picks the groups by the options and by which measurements ran; the Add
 * functions append to one vector, so the order of the calls is the order on the page. Rows whose
 * name starts with spaces give detail on a row above them. A goal usually appears twice, as
 * printed text and as a constant in the comparison, so both must change together; only the CPU
 * goal's text is made from its constant.
 */
#include "FigureTable.h"

#include <algorithm>
#include <cstdio>

namespace orvexa::perf {

namespace {

constexpr double kReadoutsPerSecondGoal = 19.5;
// The panel's repaints of its needles come on top when it is shown.
constexpr double kCpuShareGoalPanelHidden = 0.012;
constexpr double kCpuShareGoalPanelShown = 0.02;
constexpr double kCpuShareGoalChartShown = 0.03;
constexpr double kDialUpdateGoalMs = 2.0;
constexpr double kStartupGoalSeconds = 0.5;
constexpr double kPeakResidentGoalMiB = 80.0;
constexpr double kChartRepaintGoalMs = 2.0;
constexpr double kRecordingGrowthGoalMiB = 1.0;

// The leading number is the median, the same value AddPanel compares with its goal; the tail
// figures are there for the reader and decide nothing.
std::string Timing(const DurationStats& stats) {
  return FigureText("%.3f ms (p95 %.3f, max %.3f, n=%d)", stats.medianMs, stats.p95Ms, stats.maxMs,
                    stats.samples);
}

std::string TimingWithP99(const DurationStats& stats) {
  return FigureText("%.3f ms (p99 %.3f, max %.3f, n=%d)", stats.medianMs, stats.p99Ms, stats.maxMs,
                    stats.samples);
}

void AddChart(std::vector<Figure>& figures, const PerfResults& results) {
  const DurationStats& hour = results.chartHour.withRepaint;
  // An empty summary has a median of 0, which would pass the limit, so the verdict also asks for
  // at least one repaint.
  figures.push_back(
      {FigureText("Chart window (%dx%d), 1 h kept and shown: a readout with its repaint",
                  results.chartWidth, results.chartHeight),
       TimingWithP99(hour), "<= 2 ms", hour.samples > 0 && hour.medianMs <= kChartRepaintGoalMs});
  // This mean covers the readouts without a repaint too, so it can lie far below the median above.
  // The counts show how many readouts that median rests on.
  figures.push_back({"  on average per readout, most moving the plots by less than a pixel",
                     FigureText("%.3f ms (%d of %d repainted)", results.chartHour.meanMsPerReadout,
                                hour.samples, results.chartHour.readouts),
                     "", std::nullopt});
  const DurationStats& minute = results.chartMinute.withRepaint;
  figures.push_back({"  the same with 1 min shown: a readout with its repaint",
                     TimingWithP99(minute), "", std::nullopt});
  figures.push_back(
      {"  on average per readout",
       FigureText("%.3f ms (%d of %d repainted)", results.chartMinute.meanMsPerReadout,
                  minute.samples, results.chartMinute.readouts),
       "", std::nullopt});
}

void AddRecording(std::vector<Figure>& figures, const RecordingFigures& recording) {
  const std::string hours = FigureText("%d h", recording.hours);
  // A failure gets a row of its own that counts as not met. It does not end the function: if the
  // recording ran all the same, its figures follow.
  if (!recording.failure.empty()) {
    figures.push_back({"recording of " + hours + " in virtual time", recording.failure, "", false});
  }
  if (!recording.ran) {
    return;
  }
  // The three counts must agree exactly, since a single lost or doubled row makes them differ. The
  // casts match the %llu in the format.
  figures.push_back(
      {"recording of " + hours + ": readouts, rows handed over, rows in the file",
       FigureText("%llu, %llu, %llu", static_cast<unsigned long long>(recording.readouts),
                  static_cast<unsigned long long>(recording.rows),
                  static_cast<unsigned long long>(recording.fileRows)),
       "all equal", recording.readouts == recording.rows && recording.rows == recording.fileRows});
  figures.push_back({"  peak growth of resident memory while recording",
                     FigureText("%.2f MiB", recording.peakGrowthMiB), "<= 1 MiB",
                     recording.peakGrowthMiB <= kRecordingGrowthGoalMiB});
  figures.push_back(
      {"  wall time for it", FigureText("%.1f s", recording.wallSeconds), "", std::nullopt});
}

void AddStartup(std::vector<Figure>& figures, const PerfResults& results) {
  // The time since process start is optional, and without it the row with the goal is left out.
  // The time from main() is added either way.
  if (results.processStartToShownSeconds) {
    const double seconds = *results.processStartToShownSeconds;
    figures.push_back({"start-up: process start to main window shown",
                       FigureText("%.3f s", seconds), "<= 0.5 s", seconds <= kStartupGoalSeconds});
  }
  figures.push_back({"  of which main() to main window shown",
                     FigureText("%.3f s", results.mainToShownSeconds), "", std::nullopt});
}

void AddRefresh(std::vector<Figure>& figures, const PerfResults& results,
                const PerfOptions& options) {
  const double wall = results.refreshWallSeconds;
  // A wall time of zero gives rates of 0 instead of a division by zero. As an example, 600
  // requests in 30 s make 20.00 per second, which meets the goal of 19.5.
  const double rate = wall > 0 ? results.outputRequests / wall : 0.0;
  const double answeredRate = wall > 0 ? results.answeredRequests / wall : 0.0;
  const double cpuShare = wall > 0 ? results.refreshCpuSeconds / wall : 0.0;
  // The conditions of the run become part of the row names, because the CPU figures can only be
  // compared between runs made under the same ones.
  const std::string during = FigureText(
      " (%.0f s%s%s%s%s)", wall, options.panelShown ? ", panel shown" : ", panel hidden",
      options.chartShown ? ", chart shown" : "", options.magnetStill ? ", magnet still" : "",
      options.coresAwake ? ", cores kept awake" : "");
  figures.push_back({"readouts per second" + during, FigureText("%.2f", rate), ">= 19.5",
                     rate >= kReadoutsPerSecondGoal});
  figures.push_back(
      {"  answered readouts per second", FigureText("%.2f", answeredRate), "", std::nullopt});
  figures.push_back({"  longest gap between two readouts",
                     FigureText("%.1f ms", results.longestGapMs), "", std::nullopt});
  figures.push_back(
      {"  gaps of more than 75 ms", FigureText("%d", results.missedTicks), "", std::nullopt});
  // The Chart window's goal is its own, with or without the panel.
  const double cpuGoal = options.chartShown   ? kCpuShareGoalChartShown
                         : options.panelShown ? kCpuShareGoalPanelShown
                                              : kCpuShareGoalPanelHidden;
  // A run using 0.45 CPU seconds in 30 s has a share of 0.015: too much with the panel hidden
  // (0.012), within the goal with it shown (0.02).
  figures.push_back({"CPU seconds per wall second" + during, FigureText("%.4f", cpuShare),
                     FigureText("<= %.3g", cpuGoal), cpuShare <= cpuGoal});
  // Each deeper indent is a part of the row it sits under, yet all are shares of wall time, not of
  // their parent row, so they can be subtracted from one another.
  if (wall > 0) {
    const double tickCpu = results.tickCpuSeconds / wall;
    figures.push_back({"  of which in poll ticks",
                       FigureText("%.4f (%ld ticks)", tickCpu, results.ticks), "", std::nullopt});
    figures.push_back({"    of which in the driver's calls (link and virtual box)",
                       FigureText("%.4f", results.driverCpuSeconds / wall), "", std::nullopt});
    figures.push_back({"      of which asleep in the link's waits and pauses",
                       FigureText("%.4f (%.0f sleeps/s)", results.sleepCpuSeconds / wall,
                                  static_cast<double>(results.sleeps) / wall),
                       "", std::nullopt});
    // Found by subtraction: a total share of 0.015 with 0.010 in ticks leaves 0.005 here.
    figures.push_back({"  outside poll ticks (event loop, paints, other threads)",
                       FigureText("%.4f", cpuShare - tickCpu), "", std::nullopt});
  }
  const double wakeUps = wall > 0 ? static_cast<double>(results.refreshWakeUps) / wall : 0.0;
  figures.push_back({"  wake-ups per second (voluntary task switches)", FigureText("%.0f", wakeUps),
                     "", std::nullopt});
  const WakeFloor& floor = results.wakeFloor;
  // The seconds stay 0 unless the floor was measured, and then the row is left out.
  if (floor.seconds > 0) {
    figures.push_back(
        {FigureText("the machine: a thread only sleeping as a tick does (%.0f s)", floor.seconds),
         FigureText("%.4f (%.0f wake-ups/s)", floor.cpuShare, floor.wakeUpsPerSecond), "",
         std::nullopt});
  }
}

void AddPanel(std::vector<Figure>& figures, const PerfResults& results) {
  const std::string size =
      FigureText(" (view %dx%d)", results.panelViewWidth, results.panelViewHeight);
  const DurationStats& dial = results.dialUpdate.duration;
  figures.push_back({"UpdateDial with its repaint" + size, Timing(dial), "<= 2 ms",
                     dial.medianMs <= kDialUpdateGoalMs});
  // The share is a fraction of the view's area, so 0.25 prints as 25.0 %.
  figures.push_back({"  repainted share of the view per update",
                     FigureText("%.1f %% (%d paints)", 100.0 * results.dialUpdate.paintedShare,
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
  // The two single-purpose runs return early, without the start-up and memory rows. If both
  // options are set, the recording wins.
  if (options.recordingOnly) {
    AddRecording(figures, results.recording);
    return figures;
  }
  if (options.captureReplayOnly) {
    AddCaptureHour(figures, results.captureHour);
    return figures;
  }
  AddStartup(figures, results);
  if (results.refreshRan) {
    AddRefresh(figures, results, options);
  }
  if (options.captureCost) {
    AddCaptureCost(figures, results.captureCost);
  }
  if (results.panelTimed) {
    AddPanel(figures, results);
  }
  if (results.chartTimed) {
    AddChart(figures, results);
  }
  figures.push_back({"peak resident memory", FigureText("%.1f MiB", results.peakResidentMiB),
                     "<= 80 MiB", results.peakResidentMiB <= kPeakResidentGoalMiB});
  return figures;
}

void PrintTable(std::ostream& out, const std::vector<Figure>& figures) {
  // The starting widths are the lengths of the headings "figure" and "value", so the columns fit
  // the headings even when every entry is shorter.
  std::size_t nameWidth = 6;
  std::size_t valueWidth = 5;
  for (const Figure& figure : figures) {
    nameWidth = std::max(nameWidth, figure.name.size());
    valueWidth = std::max(valueWidth, figure.value.size());
  }
  const auto row = [&](const std::string& name, const std::string& value, const std::string& goal,
                       const std::string& verdict) {
    // The widths are the maximum over all rows, so these unsigned subtractions cannot wrap. The
    // goal column is fixed at 10 characters: "<= 2 ms" gets 3 spaces after it, and a goal of 10 or
    // more gets one.
    out << name << std::string(nameWidth - name.size() + 2, ' ') << value
        << std::string(valueWidth - value.size() + 2, ' ') << goal
        << std::string(goal.size() < 10 ? 10 - goal.size() : 1, ' ') << verdict << '\n';
  };
  row("figure", "value", "goal", "");
  out << std::string(nameWidth + valueWidth + 24, '-') << '\n';
  for (const Figure& figure : figures) {
    // An empty optional means no goal and prints no verdict; it must be tested before it is
    // dereferenced.
    row(figure.name, figure.value, figure.goal,
        figure.met ? (*figure.met ? "met" : "NOT MET") : "");
  }
}

}  // namespace orvexa::perf
