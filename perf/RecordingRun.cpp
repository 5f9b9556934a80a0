#include "RecordingRun.h"

#include "VirtualBoxLink.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "chart/ReadoutTimeline.h"
#include "chart/Recording.h"
#include "chip/DerivedValues.h"
#include "chip/ReadoutRecord.h"
#include "link/InterfaceLink.h"
#include "platform/SettingsLocation.h"
#include "platform/VirtualClock.h"
#include "sim/DemoBox.h"
#include "sim/SimDriver.h"

namespace orvexa::perf {

namespace {

constexpr std::uint32_t kReadoutMs = 50;
constexpr std::uint64_t kReadoutsASecond = 1000 / kReadoutMs;
// The resident memory is looked at every so many readouts.
constexpr std::uint64_t kWatchEvery = 1000;

// Resident memory now, in bytes.
double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

std::uint64_t LinesIn(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return static_cast<std::uint64_t>(
      std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

}  // namespace

RecordingFigures RecordInVirtualTime(int hours) {
  RecordingFigures figures;
  figures.hours = hours;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("orvexa-perf-recording-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);

  platform::VirtualClock clock;
  sim::SimDriver driver(clock);
  sim::VirtualBox& box = sim::AddDemoBox(driver);
  link::SharedState state;
  state.LinkBaudRate = 250000;
  state.LinkWordLength = 8;
  state.LinkStopBits = 2;
  PrintedDialogs dialogs;
  link::InterfaceLink link(state, driver, clock, dialogs,
                           platform::SettingsBesideExecutable(folder / "orvexa-perf"));
  figures.failure = OpenTheChip(link, state);
  if (!figures.failure.empty()) {
    return figures;
  }
  chip::SetDerivedValues(state);

  const auto path = folder / "eight-hours.csv";
  const auto wallStart = std::chrono::steady_clock::now();
  const double residentAtStart = ResidentBytes();
  double peakResident = residentAtStart;
  std::string failure;
  auto recording = chart::Recording::Start(path, clock.TickCount(), &failure);
  if (recording == nullptr) {
    figures.failure = failure;
    return figures;
  }
  // The wall clock of the readouts runs with the virtual clock.
  chart::ReadoutTimeline timeline([&clock] {
    return 1'700'000'000'000 + clock.Now() / (platform::VirtualClock::kFrequency / 1000);
  });
  const std::uint64_t readouts = static_cast<std::uint64_t>(hours) * 3600 * 1000 / kReadoutMs;
  std::uint32_t due = clock.TickCount();
  for (std::uint64_t i = 0; i < readouts; ++i) {
    due += kReadoutMs;
    WaitForTick(clock, due);
    const std::uint32_t tick = clock.TickCount();
    const chip::ReadoutRecord record = link.ReadOutputs(state.ChipAddress)
                                           ? chip::RecordReadout(state, tick)
                                           : chip::FailedReadout(tick);
    recording->Add(record, timeline.WallMs(tick));
    if (i % kReadoutsASecond == kReadoutsASecond - 1) {
      // In real time the writer has a second for the rows of a second; in
      // virtual time it is given that second here, or the rows would pile
      // up in its queue as they never do in use.
      recording->WaitUntilWritten();
    }
    if (i % kWatchEvery == 0) {
      // The virtual box keeps every byte it was sent, for tests of the
      // wire; that is no part of the program.
      box.ClearRecord();
      peakResident = std::max(peakResident, ResidentBytes());
    }
  }
  recording->Stop();
  recording->WaitUntilClosed();
  peakResident = std::max(peakResident, ResidentBytes());

  figures.ran = true;
  figures.readouts = readouts;
  figures.rows = recording->RowsWritten();
  figures.fileRows = LinesIn(path) - 1;
  figures.peakGrowthMiB = (peakResident - residentAtStart) / (1024.0 * 1024.0);
  figures.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  if (const auto writeFailure = recording->Failure()) {
    figures.failure = *writeFailure;
  }
  link.CloseInterface();
  std::filesystem::remove_all(folder);
  return figures;
}

}  // namespace orvexa::perf
