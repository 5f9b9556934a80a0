#pragma once

#include <optional>

#include "CaptureCost.h"
#include "CaptureHour.h"
#include "ChartTiming.h"
#include "MachineFloor.h"
#include "PanelTiming.h"
#include "RecordingRun.h"

namespace orvexa::perf {

struct PerfOptions {
  // Length of the continuous-refresh run.
  int seconds = 60;
  // Whether the analogue panel and the Chart window are shown during that
  // run.
  bool panelShown = false;
  bool chartShown = false;
  // Whether the demo's magnet stands still, so that the readout never changes.
  bool magnetStill = false;
  // Whether every core is kept busy at the lowest priority during the run.
  bool coresAwake = false;
  // How long the machine's cost of the tick's wake-ups alone is measured.
  int floorSeconds = 10;
  // Stop once the main window is on the screen.
  bool startupOnly = false;
  int dialSamples = 500;
  int scaleSamples = 40;
  int chartSamples = 500;
  // Only the recording of this many hours in virtual time, no window.
  bool recordingOnly = false;
  int recordingHours = 8;
  // A capture started and stopped in turns during the run.
  bool captureCost = false;
  int captureStretchSeconds = 5;
  // Only an hour of the poll cycle's calls captured and replayed in virtual
  // time, no window (the hours from --hours).
  bool captureReplayOnly = false;
};

// What one run of the program measured.
struct PerfResults {
  // Start-up: to the main window's first frame after it was exposed.
  std::optional<double> processStartToShownSeconds;
  double mainToShownSeconds = 0.0;

  // The continuous-refresh run.
  bool refreshRan = false;
  double refreshWallSeconds = 0.0;
  double refreshCpuSeconds = 0.0;
  long refreshWakeUps = 0;
  // Where the CPU time went: the main thread inside the poll ticks, and the
  // part of it spent in sleeps between polls of the receive queue.
  long ticks = 0;
  double tickCpuSeconds = 0.0;
  long sleeps = 0;
  double sleepCpuSeconds = 0.0;
  // The main thread inside the driver's calls: the link and the virtual box.
  double driverCpuSeconds = 0.0;
  int outputRequests = 0;
  int answeredRequests = 0;
  double longestGapMs = 0.0;
  // Gaps of more than one and a half timer intervals: a tick that missed.
  int missedTicks = 0;

  // The machine's cost of waking as often as the poll cycle does.
  WakeFloor wakeFloor;

  // The analogue panel at its design size.
  bool panelTimed = false;
  int panelViewWidth = 0;
  int panelViewHeight = 0;
  PaintTiming dialUpdate;
  PaintTiming positionScale;
  PaintTiming tachoScale;

  // The Chart window with an hour of readouts.
  bool chartTimed = false;
  int chartWidth = 0;
  int chartHeight = 0;
  ChartTiming chartHour;    // the span of an hour: every readout kept is shown
  ChartTiming chartMinute;  // the span the window starts with

  RecordingFigures recording;
  CaptureCostFigures captureCost;
  CaptureHourFigures captureHour;

  double peakResidentMiB = 0.0;
};

}  // namespace orvexa::perf
