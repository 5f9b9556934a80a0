/*
 * Captures hours of poll cycle calls against a virtual box in virtual time, then replays the file
 * and checks that each tick reads the same. Both passes go through PollFor, so the replay is asked
 * for the same calls in the same order as were captured. The first pass talks to the simulated
 * driver through the capture, the second to the replay driver alone, each on its own virtual
 * clock. The figures hold real time spent, file size and the comparison, which AddCaptureHour
 * turns into table rows.
 */
#include "CaptureHour.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "FigureTable.h"
#include "VirtualBoxLink.h"
#include "capture/CaptureDriver.h"
#include "capture/CaptureReader.h"
#include "capture/ReplayDriver.h"
#include "link/InterfaceLink.h"
#include "platform/SettingsLocation.h"
#include "platform/VirtualClock.h"
#include "sim/DemoBox.h"
#include "sim/SimDriver.h"
#include "sim/VirtualBox.h"

namespace orvexa::perf {

namespace {

constexpr std::uint32_t kTickMs = 50;
constexpr std::uint32_t kOnceASecondMs = 1000;
// 1000 / 50 gives 20 ticks a second.
constexpr std::uint64_t kTicksASecond = kOnceASecondMs / kTickMs;
constexpr double kReplayGoalSeconds = 30.0;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The poll cycle's calls for `ticks` ticks on `driver`: the readouts each
// tick read, 0 for one that failed. `betweenSeconds` runs once a second of
// virtual time.
std::vector<std::uint16_t> PollFor(ftdi::FtDriver& driver, platform::VirtualClock& clock,
                                   const std::filesystem::path& folder, std::uint64_t ticks,
                                   const std::function<void()>& betweenSeconds) {
  link::SharedState state;
  link::InterfaceLink::UseBoxCharacteristics(state);
  PrintedDialogs dialogs;
  link::InterfaceLink link(state, driver, clock, dialogs,
                           platform::SettingsBesideExecutable(folder / "orvexa-perf"));
  std::vector<std::uint16_t> readouts;
  readouts.reserve(ticks);
  // A chip that does not open gives an empty list, which the caller's check on the number of
  // readouts tells from a full run.
  if (!OpenTheChip(link, state).empty()) {
    return readouts;
  }
  std::uint32_t due = clock.TickCount();
  for (std::uint64_t i = 0; i < ticks; ++i) {
    // The due time grows by a fixed 50 ms from the starting tick, whatever virtual time the calls
    // took, so delays do not add up over the run.
    due += kTickMs;
    WaitForTick(clock, due);
    if (i % kTicksASecond == 0) {
      link.ListDevices(false);
    }
    const bool alive = link.LinkAlive();
    // The device list falls on ticks 0, 20, 40 and the bus scan on ticks 10, 30, 50, so the two
    // are half a second apart. A scan due while the link is down is skipped, not made up later.
    if (alive && i % kTicksASecond == kTicksASecond / 2) {
      link.ScanBus();
    }
    // Setting the top bit keeps a successful readout of 0, stored as 0x8000, apart from a failed
    // tick, stored as 0.
    readouts.push_back(alive && link.ReadOutputs(state.ChipAddress)
                           ? static_cast<std::uint16_t>(state.RegMirror[33] | 0x8000)
                           : 0);
    if (i % kTicksASecond == kTicksASecond - 1) {
      betweenSeconds();
    }
  }
  link.CloseInterface();
  return readouts;
}

}  // namespace

CaptureHourFigures CaptureAndReplayInVirtualTime(int hours) {
  CaptureHourFigures figures;
  figures.hours = hours;
  // One hour is 3600 * 20 = 72,000 ticks. The cast comes first so that the product is computed in
  // 64 bits.
  figures.ticks = static_cast<std::uint64_t>(hours) * 3600 * kTicksASecond;
  // The process id keeps runs side by side out of each other's folder; a leftover folder of the
  // same name is removed before use.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("orvexa-perf-capture-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "hour.capture.jsonl";

  std::vector<std::uint16_t> captured;
  {
    platform::VirtualClock clock;
    sim::SimDriver sim(clock);
    sim::VirtualBox& box = sim::AddDemoBox(sim);
    capture::CaptureDriver capture(sim, clock);
    // The size limit is raised to sixteen times the default to leave room for long captures.
    const std::string error =
        capture.Start({file,
                       capture::HeaderForThisProgram("orvexa-perf", "virtual"),
                       capture::CaptureSettings::kDefaultSizeLimitBytes * 16,
                       {}});
    if (!error.empty()) {
      figures.failure = error;
      return figures;
    }
    const auto start = std::chrono::steady_clock::now();
    captured = PollFor(capture, clock, folder, figures.ticks, [&] {
      // In real time the writer has a second for the calls of a second; in
      // virtual time it is given that second here, or they would pile up
      // in its queue as they never do in use. The virtual box keeps every
      // byte it was sent, for tests of the wire; no part of the program.
      capture.WaitUntilWritten();
      box.ClearRecord();
    });
    capture.Stop();
    figures.captureWallSeconds = SecondsSince(start);
    if (const auto stopped = capture.StopMessage()) {
      figures.failure = *stopped;
    }
  }
  figures.bytes = std::filesystem::file_size(file);

  // This start also serves the replay, so replayWallSeconds includes readWallSeconds.
  const auto start = std::chrono::steady_clock::now();
  capture::CaptureReading reading = capture::ReadCapture(file);
  figures.readWallSeconds = SecondsSince(start);
  if (!reading.capture) {
    figures.failure = reading.error;
    return figures;
  }
  // The calls are counted here because the capture is moved into the replay driver below.
  figures.calls = reading.capture->calls.size();
  platform::VirtualClock clock;
  capture::ReplayDriver replay(std::move(*reading.capture), clock,
                               capture::ReplayMatching::Following);
  // The replay gets a settings location of its own, so it does not pick up settings the first pass
  // may have saved.
  const std::vector<std::uint16_t> replayed =
      PollFor(replay, clock, folder / "replay", figures.ticks, [] {});
  figures.replayWallSeconds = SecondsSince(start);
  // Equal lists are not enough, since two passes that both failed to open the chip would give two
  // empty ones. The length must also match, 72,000 for one hour.
  figures.replaySame = replayed == captured && replayed.size() == figures.ticks &&
                       !replay.LeaveMessage().has_value();
  if (const auto& left = replay.LeaveMessage()) {
    figures.failure = *left;
  }
  figures.ran = true;
  std::filesystem::remove_all(folder);
  return figures;
}

void AddCaptureHour(std::vector<Figure>& figures, const CaptureHourFigures& hour) {
  const std::string span = FigureText("%d h", hour.hours);
  if (!hour.failure.empty()) {
    figures.push_back({"capture of " + span + " in virtual time", hour.failure, "", false});
  }
  if (!hour.ran) {
    return;
  }
  // For example, 36,000,000 bytes over 72,000 ticks show as 34.3 MiB and 500 bytes a tick.
  const double mib = static_cast<double>(hour.bytes) / (1024.0 * 1024.0);
  figures.push_back({"capture of " + span + " of the poll cycle: size",
                     FigureText("%.1f MiB (%llu calls, %.0f bytes a tick)", mib,
                                static_cast<unsigned long long>(hour.calls),
                                static_cast<double>(hour.bytes) / static_cast<double>(hour.ticks)),
                     "", std::nullopt});
  figures.push_back({"  wall time to capture it", FigureText("%.1f s", hour.captureWallSeconds), "",
                     std::nullopt});
  // The 30 s goal is the same for any number of hours; it is not scaled with the span.
  figures.push_back(
      {"  replayed on the virtual clock: wall time, reading included",
       FigureText("%.1f s (reading %.1f s)", hour.replayWallSeconds, hour.readWallSeconds),
       "<= 30 s", hour.replayWallSeconds <= kReplayGoalSeconds});
  figures.push_back({"  every tick's readout as captured, the capture never left",
                     hour.replaySame ? "yes" : "no", "yes", hour.replaySame});
}

}  // namespace orvexa::perf
