// Makes the captures kept in tests/captures: orvexa-cli runs on the demo's
// virtual box and the virtual clock, as `orvexa-cli --virtual --capture FILE
// ...` makes them, with the bench's faults at set moments of the run.
//
//   orvexa_make_test_captures FOLDER
//
// writes each capture into FOLDER (replacing the one there) with the files
// its command reads. Each is checked afterwards with `orvexa-cli replay FILE
// --check` as the tests check it.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliEnvironment.h"
#include "ftdi/ForwardingDriver.h"
#include "platform/VirtualClock.h"
#include "sim/DemoBox.h"
#include "sim/SimDriver.h"
#include "sim/VirtualBox.h"

namespace orvexa {
namespace {

using sim::VirtualBox;

// The wall clock of the runs: 2026-12-16T12:00:00.000Z, on as the virtual
// clock goes, so that a capture made again differs from the last only where
// the program or the computer did.
constexpr std::int64_t kEpochMs = 1'797'422'400'000;

// What the bench does to the box, at a moment of the run.
struct BenchStep {
  std::uint32_t atMs;
  std::function<void(VirtualBox&)> act;
};

struct Scenario {
  std::string file;
  std::string what;
  std::vector<std::string> arguments;  // after "--virtual --capture FILE"
  std::function<void(VirtualBox&)> setUp;
  std::vector<BenchStep> bench;
};

// Takes the bench's steps when their moment has come, at the first driver
// call from then on: under the capture, so that it records what the program
// met.
class BenchDriver final : public ftdi::ForwardingDriver {
 public:
  BenchDriver(ftdi::FtDriver& inner, platform::Clock& clock, VirtualBox& box,
              std::vector<BenchStep> steps)
      : ForwardingDriver(inner), clock_(clock), box_(box), steps_(std::move(steps)) {}

  FT_STATUS CreateDeviceInfoList(std::uint32_t* numDevices) override {
    Act();
    return ForwardingDriver::CreateDeviceInfoList(numDevices);
  }
  FT_STATUS GetQueueStatus(FT_HANDLE handle, std::uint32_t* rxBytes) override {
    Act();
    return ForwardingDriver::GetQueueStatus(handle, rxBytes);
  }
  FT_STATUS Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                  std::uint32_t* bytesWritten) override {
    Act();
    return ForwardingDriver::Write(handle, buffer, toWrite, bytesWritten);
  }

 private:
  void Act() {
    while (next_ < steps_.size() && clock_.TickCount() >= steps_[next_].atMs) {
      steps_[next_++].act(box_);
    }
  }

  platform::Clock& clock_;
  VirtualBox& box_;
  std::vector<BenchStep> steps_;
  std::size_t next_ = 0;
};

// The next `count` readout replies meet `fault`.
std::function<void(VirtualBox&)> ReadoutFault(sim::ReplyFault fault, int count) {
  return [fault, count](VirtualBox& box) {
    box.Faults().replyFault = fault;
    box.Faults().replyFaultCount = count;
    box.Faults().replyFaultCommand = 'V';
  };
}

// The configuration that program.capture.jsonl programs: the demo chip's
// address, CCW, zero 300, resolution 1024.
void WriteChipFile(const std::filesystem::path& path) {
  const std::uint16_t words[8] = {0x0000, 0x112C, 0x0000, 0x8052, 0x0000, 0x0000, 0x0000, 0x0000};
  std::ofstream out(path, std::ios::binary);
  for (const std::uint16_t word : words) {
    out.put(static_cast<char>(word & 0xFF));
    out.put(static_cast<char>(word >> 8));
  }
}

std::vector<Scenario> Scenarios() {
  using sim::ReplyFault;
  return {
      {"lost-replies.capture.jsonl",
       "readouts of which two got no reply and one a reply 5 s late",
       {"read", "--count", "20", "--interval", "50", "--format", "csv"},
       {},
       {{400, ReadoutFault(ReplyFault::Drop, 2)}, {800, ReadoutFault(ReplyFault::Delay, 1)}}},
      {"unplug.capture.jsonl",
       "readouts while the box is unplugged and plugged back in",
       {"read", "--count", "20", "--interval", "50"},
       {},
       {{500, [](VirtualBox& box) { box.Unplug(); }}, {800, [](VirtualBox& box) { box.Plug(); }}}},
      {"program.capture.jsonl",
       "program chip.orx: written, stored, the supply switched off and on, read back",
       {"program", "chip.orx", "--format", "json"},
       {},
       {}},
      {"two-chips.capture.jsonl",
       "info on the chip at address 7 of a bus of two",
       {"--address", "7", "info"},
       [](VirtualBox& box) { box.AddChip(7); },
       {}},
  };
}

int Make(const Scenario& scenario) {
  platform::VirtualClock clock;
  sim::SimDriver sim(clock);
  VirtualBox& box = sim::AddDemoBox(sim);
  if (scenario.setUp) {
    scenario.setUp(box);
  }
  BenchDriver bench(sim, clock, box, scenario.bench);
  std::ostringstream out;
  std::ostringstream err;
  cli::CliEnvironment environment{
      .out = out,
      .err = err,
      .clock = clock,
      .chooseDriver = [&](const cli::DriverRequest&) -> cli::DriverChoice {
        return {&bench, "", platform::SettingsLocation{"make-test-captures.ini", {}, false}};
      },
      .stop = nullptr,
      .epochMsNow = [&clock] { return kEpochMs + std::int64_t{clock.TickCount()}; },
      .environmentDriver = "",
      .outError = {},
      .fastClock = nullptr,
      .wrapLinkDriver = {},
  };
  std::vector<std::string> arguments{"--virtual", "--capture", scenario.file};
  arguments.insert(arguments.end(), scenario.arguments.begin(), scenario.arguments.end());
  std::filesystem::remove(scenario.file);
  const int exitCode = cli::RunCli(arguments, environment);
  std::cout << scenario.file << ": " << scenario.what << "; exit code " << exitCode << '\n'
            << err.str();
  return exitCode;
}

}  // namespace
}  // namespace orvexa

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: orvexa_make_test_captures FOLDER\n";
    return 2;
  }
  std::filesystem::current_path(argv[1]);
  orvexa::WriteChipFile("chip.orx");
  for (const orvexa::Scenario& scenario : orvexa::Scenarios()) {
    orvexa::Make(scenario);
  }
  std::filesystem::remove("make-test-captures.ini");
  return 0;
}
