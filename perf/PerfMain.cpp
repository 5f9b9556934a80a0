// orvexa-perf: runs the program on the virtual interface box with the FTDI
// latency timer's reply latency and the real clock, measures it while it
// works, and prints a table of the figures with the bounds they must keep.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "CpuAccounting.h"
#include "DriverCpuMeter.h"
#include "FigureTable.h"
#include "MachineFloor.h"
#include "PerfSession.h"
#include "ProcessFigures.h"
#include "ReadoutCountingDriver.h"
#include "app/RunApplication.h"
#include "capture/CaptureDriver.h"
#include "mainwindow/USBtoOrvexa_Main.h"
#include "platform/SteadyClock.h"
#include "sim/DemoBox.h"
#include "sim/SimDriver.h"
#include "sim/VirtualBox.h"

namespace {

// Printed to standard error, with exit code 2, when ParseOptions refuses the command line. The
// defaults quoted are plain text; the ones in force are the initial values in PerfOptions and the
// one hour that ParseOptions sets for --capture-replay, so change both together.
constexpr const char* kUsage =
    "usage: orvexa-perf [--seconds N] [--panel] [--chart] [--still] [--cores-awake]\n"
    "                   [--floor-seconds N] [--dial-samples N] [--chart-samples N]\n"
    "                   [--startup-only]\n"
    "       orvexa-perf --recording [--hours N]\n"
    "       orvexa-perf --capture-replay [--hours N]\n"
    "  --seconds N        length of the continuous-refresh run (default 60)\n"
    "  --panel            keep the analogue panel shown during that run\n"
    "  --chart            keep the Chart window shown during that run\n"
    "  --still            the demo's magnet stands still instead of turning\n"
    "  --cores-awake      keep every core busy at the lowest priority meanwhile\n"
    "  --floor-seconds N  length of the machine's wake-up measurement (default 10)\n"
    "  --dial-samples N   dial updates to time (default 500)\n"
    "  --chart-samples N  chart repaints to time (default 500)\n"
    "  --startup-only     stop as soon as the main window is shown\n"
    "  --recording        only record N hours of readouts in virtual time (default 8)\n"
    "  --capture          start and stop a capture of the link every few seconds\n"
    "                     during the run, and compare the CPU time with and without\n"
    "  --capture-stretch N  seconds a capture runs and then does not (default 5)\n"
    "  --capture-replay   only capture N hours of the poll cycle in virtual time\n"
    "                     (default 1) and replay the capture\n"
    "Run it in the folder that holds the dial pictures, on a display.\n";

// Takes a whole decimal number from 1 to 100000 and leaves *value alone otherwise: "12x" fails
// because strtol stops at the x, "" because nothing was read. A number too big for long comes back
// as the largest long and fails the upper bound. That bound also keeps the seconds-to-milliseconds
// product in PerfSession within an int.
bool PositiveNumber(const char* text, int* value) {
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || number <= 0 || number > 100000) {
    return false;
  }
  *value = static_cast<int>(number);
  return true;
}

// Takes this program's own options out of argv; the rest is the toolkit's.
bool ParseOptions(int& argc, char** argv, orvexa::perf::PerfOptions* options) {
  // Slot 0 keeps the program's name. Arguments that stay are moved down in place, which works
  // because kept never gets ahead of i: "orvexa-perf --panel -style fusion --seconds 5" becomes
  // "orvexa-perf -style fusion" with argc 3.
  int kept = 1;
  bool hoursGiven = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // An option that needs a value but stands last matches none of the value branches, falls
    // through to the "--" test and is refused.
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(arg, "--seconds") == 0 && hasValue) {
      if (!PositiveNumber(argv[++i], &options->seconds)) {
        return false;
      }
    } else if (std::strcmp(arg, "--dial-samples") == 0 && hasValue) {
      if (!PositiveNumber(argv[++i], &options->dialSamples)) {
        return false;
      }
    } else if (std::strcmp(arg, "--chart-samples") == 0 && hasValue) {
      if (!PositiveNumber(argv[++i], &options->chartSamples)) {
        return false;
      }
    } else if (std::strcmp(arg, "--floor-seconds") == 0 && hasValue) {
      if (!PositiveNumber(argv[++i], &options->floorSeconds)) {
        return false;
      }
    } else if (std::strcmp(arg, "--hours") == 0 && hasValue) {
      if (!PositiveNumber(argv[++i], &options->recordingHours)) {
        return false;
      }
      hoursGiven = true;
    } else if (std::strcmp(arg, "--capture-stretch") == 0 && hasValue) {
      if (!PositiveNumber(argv[++i], &options->captureStretchSeconds)) {
        return false;
      }
    } else if (std::strcmp(arg, "--capture") == 0) {
      options->captureCost = true;
    } else if (std::strcmp(arg, "--capture-replay") == 0) {
      options->captureReplayOnly = true;
    } else if (std::strcmp(arg, "--panel") == 0) {
      options->panelShown = true;
    } else if (std::strcmp(arg, "--chart") == 0) {
      options->chartShown = true;
    } else if (std::strcmp(arg, "--recording") == 0) {
      options->recordingOnly = true;
    } else if (std::strcmp(arg, "--still") == 0) {
      options->magnetStill = true;
    } else if (std::strcmp(arg, "--cores-awake") == 0) {
      options->coresAwake = true;
    } else if (std::strcmp(arg, "--startup-only") == 0) {
      options->startupOnly = true;
    } else if (std::strncmp(arg, "--", 2) == 0) {
      // Has to come after all the known names. An unknown double-dash option is an error here, so
      // options meant for the toolkit must be written with a single dash.
      return false;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  // Keeps argv ended by a null pointer, as the language promises, now that it may be shorter.
  argv[argc] = nullptr;
  // An hour is what a capture's figures are quoted for.
  if (options->captureReplayOnly && !hoursGiven) {
    // Decided after the loop because --hours may stand on either side of --capture-replay. Both
    // modes share recordingHours, whose initial 8 is meant for --recording; an explicit "--hours
    // 3" is kept.
    options->recordingHours = 1;
  }
  return true;
}

// A folder of its own for the settings file, so that every run starts as a
// first run and leaves nothing behind.
std::filesystem::path FreshSettingsFolder() {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("orvexa-perf-" + std::to_string(getpid()));
  // Process ids are reused, so a folder left by an earlier run that was cut short may have the
  // same name.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  // Taken before anything else, so that the time from main to the first frame includes the option
  // parsing and the set-up below.
  const auto mainEntered = std::chrono::steady_clock::now();
  orvexa::perf::PerfOptions options;
  if (!ParseOptions(argc, argv, &options)) {
    std::cerr << kUsage;
    return 2;
  }

  // Tested before --recording, so with both given only the replay runs. The table is printed even
  // after a failure; the exit code tells the two apart.
  if (options.captureReplayOnly) {
    orvexa::perf::PerfResults results;
    results.captureHour = orvexa::perf::CaptureAndReplayInVirtualTime(options.recordingHours);
    orvexa::perf::PrintTable(std::cout, orvexa::perf::FiguresOf(results, options));
    return results.captureHour.ran && results.captureHour.failure.empty() ? 0 : 1;
  }
  if (options.recordingOnly) {
    orvexa::perf::PerfResults results;
    results.recording = orvexa::perf::RecordInVirtualTime(options.recordingHours);
    orvexa::perf::PrintTable(std::cout, orvexa::perf::FiguresOf(results, options));
    return results.recording.ran && results.recording.failure.empty() ? 0 : 1;
  }

  // Started before the program's threads, so that only the spinners run in
  // the processes forked for them.
  std::optional<orvexa::perf::AwakeCores> awakeCores;
  if (options.coresAwake) {
    awakeCores.emplace();
  }
  orvexa::platform::SteadyClock steadyClock;
  // One clock serves the box, the capture and the program, so the sleeps it counts can be set
  // against the run's total CPU time.
  orvexa::perf::SleepCountingClock clock(steadyClock);
  orvexa::sim::SimDriver box(clock);
  orvexa::sim::VirtualBox& demoBox = orvexa::sim::AddDemoBox(box);
  if (options.magnetStill) {
    // A readout that never changes: what the program costs when nothing moves.
    for (const auto& chip : demoBox.Chips()) {
      orvexa::sim::MagnetState magnet = chip->Magnet();
      magnet.speedHz = 0.0;
      chip->SetMagnet(magnet);
    }
  }
  // A call from the program goes through the capture, then the counter, then this meter, then the
  // box. Next to the box, the meter leaves out the work of the two outer layers. Each layer refers
  // to the one declared before it, so the order of declaration matters.
  orvexa::perf::DriverCpuMeter driverCpu(box);
  orvexa::perf::ReadoutCountingDriver counter(driverCpu);
  // The program's driver passes every call through the capture, which
  // records them only while one runs (--capture).
  orvexa::capture::CaptureDriver driver(counter, clock);
  orvexa::perf::PerfResults results;

  const std::filesystem::path settingsFolder = FreshSettingsFolder();
  orvexa::app::ApplicationOptions application;
  application.executablePath = settingsFolder / "orvexa-perf";
  // Captures by reference: the locals above must outlive the session, which writes its figures
  // into results while the message loop runs.
  application.afterStart = [&](orvexa::mainwindow::TForm1& mainWindow) {
    // Owned by the main window.
    new orvexa::perf::PerfSession(mainWindow, counter, driver, driverCpu, clock, options,
                                  settingsFolder, mainEntered, results);
  };
  const int exitCode = orvexa::app::RunApplication(argc, argv, driver, clock, application);
  std::filesystem::remove_all(settingsFolder);

  // The peak covers the whole life of the process, so it is read before the wake-up measurement
  // can add to it.
  results.peakResidentMiB = orvexa::perf::PeakResidentMiB();
  if (!options.startupOnly) {
    results.wakeFloor = orvexa::perf::MeasureWakeFloor(options.floorSeconds);
  }
  // Held until the wake-up floor is measured too, so that the floor and the run it is compared
  // with see the same busy cores.
  awakeCores.reset();
  orvexa::perf::PrintTable(std::cout, orvexa::perf::FiguresOf(results, options));
  return exitCode;
}
