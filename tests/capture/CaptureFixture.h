#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "RecordingDialogs.h"
#include "TestFolderName.h"
#include "capture/CaptureDriver.h"
#include "capture/CaptureReader.h"
#include "link/InterfaceLink.h"
#include "platform/VirtualClock.h"
#include "sim/SimDriver.h"

namespace orvexa::capture {

// A program's link on a driver and a virtual clock, with its own settings
// file, as the windows and the command line make one.
struct ProgramLink {
  ProgramLink(ftdi::FtDriver& driver, platform::VirtualClock& clock,
              const std::filesystem::path& folder)
      : link(state, driver, clock, dialogs,
             platform::SettingsBesideExecutable(folder / "orvexa-interface")) {
    link::InterfaceLink::UseBoxCharacteristics(state);
  }

  link::SharedState state;
  orvexa::testing::RecordingDialogs dialogs;
  link::InterfaceLink link;
};

// What the program saw after one step of a session.
struct Observation {
  std::string step;
  std::uint32_t tick = 0;
  bool result = false;
  std::array<std::uint16_t, link::kRegisterCount> registers{};
  std::size_t replies = 0;
  std::size_t failedReplies = 0;
  bool open = false;
  std::uint32_t devices = 0;
  std::vector<std::string> messages;
  bool operator==(const Observation&) const = default;
};

inline void PrintTo(const Observation& o, std::ostream* out) {
  *out << o.step << " at " << o.tick << (o.result ? " ok" : " failed") << ", replies " << o.replies
       << "/" << o.failedReplies << (o.open ? ", open" : ", closed") << ", devices " << o.devices
       << ", position " << o.registers[32] << ", messages " << o.messages.size();
}

// What the bench does to the box between the program's steps; nothing when
// the session is replayed.
enum class BenchAction { TurnMagnet, LoseNextReadout, Unplug, Replug };

// A bench session as a program has it with a box: readouts as the magnet
// turns, a lost reply, an unplug and a replug with the supply switched on
// again, a register write and the configuration read back.
struct BenchSession {
  static constexpr std::uint8_t kAddress = 5;
  static constexpr std::uint32_t kTickMs = 50;

  std::function<void(BenchAction)> bench = [](BenchAction) {};
  // The register write and the read of every register change places.
  bool readBeforeWrite = false;
  bool closeAtEnd = true;

  std::vector<Observation> Run(ProgramLink& program, platform::Clock& clock) const {
    std::vector<Observation> seen;
    link::InterfaceLink& link = program.link;
    link::SharedState& state = program.state;
    const auto note = [&](const std::string& step, bool result) {
      seen.push_back({step, clock.TickCount(), result, state.RegMirror, state.Replies.Count(),
                      state.Replies.Failed(), state.FTHandle != 0, state.DeviceCount,
                      program.dialogs.Texts()});
    };
    const auto readout = [&](const std::string& step) {
      clock.Sleep(kTickMs);
      bench(BenchAction::TurnMagnet);
      note(step, link.ReadOutputs(kAddress));
    };

    link.ListDevices(false);
    note("connect", link.ConnectInterface());
    for (int i = 0; i < 4; ++i) {
      readout("readout " + std::to_string(i));
    }
    bench(BenchAction::LoseNextReadout);
    readout("lost readout");
    readout("readout after the loss");
    bench(BenchAction::Unplug);
    readout("readout unplugged");
    note("alive unplugged", link.LinkAlive());
    link.ListDevices(false);
    note("list unplugged", true);
    clock.Sleep(1000);
    bench(BenchAction::Replug);
    link.ListDevices(false);
    note("reconnect", link.ConnectInterface());
    link.PowerOn();
    note("power on", state.ChipPowered);
    readout("readout replugged");
    if (readBeforeWrite) {
      note("read all", link.ReadAllRegisters(kAddress));
      note("write", link.WriteRegister(kAddress, 49, 0x0123));
    } else {
      note("write", link.WriteRegister(kAddress, 49, 0x0123));
      note("read all", link.ReadAllRegisters(kAddress));
    }
    readout("last readout");
    if (closeAtEnd) {
      link.CloseInterface();
    }
    return seen;
  }
};

// A box "ORX001" with a powered chip at the session's address, its
// magnet standing at `angle` degrees.
inline sim::VirtualChip& AddBenchBox(sim::SimDriver& driver, double angle = 10.0) {
  sim::VirtualBox& box = driver.AddBox("ORX001");
  sim::VirtualChip& chip = box.AddChip(BenchSession::kAddress);
  box.SetSupply(true);
  chip.SetMagnet({.angleDegrees = angle, .speedHz = 0.0});
  return chip;
}

// The bench of a virtual box with one chip.
inline std::function<void(BenchAction)> BenchOf(sim::VirtualBox& box) {
  return [&box](BenchAction action) {
    sim::VirtualChip& chip = *box.Chips().front();
    switch (action) {
      case BenchAction::TurnMagnet: {
        sim::MagnetState magnet = chip.Magnet();
        magnet.angleDegrees += 7.5;
        chip.SetMagnet(magnet);
        break;
      }
      case BenchAction::LoseNextReadout:
        box.Faults().replyFault = sim::ReplyFault::Drop;
        box.Faults().replyFaultCount = 1;
        box.Faults().replyFaultCommand = 'V';
        break;
      case BenchAction::Unplug:
        box.Unplug();
        break;
      case BenchAction::Replug:
        box.Plug();
        break;
    }
  };
}

// The header the tests' captures carry.
inline CaptureHeader TestHeader() {
  CaptureHeader header;
  header.program = "orvexa-tests";
  header.programVersion = "1.2.3.4";
  header.operatingSystem = "TestOS 1";
  header.driver = "virtual";
  header.started = "2024-05-01T12:34:56.789Z";
  header.commandLine = std::vector<std::string>{"orvexa-cli", "read", "--count", "3"};
  return header;
}

// A capture of the bench session made on a virtual box through a
// CaptureDriver, and what the program saw meanwhile.
class CaptureFixture : public ::testing::Test {
 protected:
  CaptureFixture() : folder_(std::filesystem::temp_directory_path() / testing::TestFolderName()) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "capture");
    std::filesystem::create_directories(folder_ / "replay");
  }
  ~CaptureFixture() override { std::filesystem::remove_all(folder_); }

  // Runs the session on a virtual box through a capture into CaptureFile().
  void MakeCapture(BenchSession session = {}) {
    platform::VirtualClock clock(1000);
    sim::SimDriver sim(clock);
    AddBenchBox(sim);
    sim::VirtualBox& box = *sim.Boxes().front();
    CaptureDriver capture(sim, clock);
    ProgramLink program(capture, clock, folder_ / "capture");
    ASSERT_EQ(
        capture.Start({CaptureFile(), TestHeader(), CaptureSettings::kDefaultSizeLimitBytes, {}}),
        "");
    session.bench = BenchOf(box);
    captured_ = session.Run(program, clock);
    capture.Stop();
    wire_ = box.SentBytes();
  }

  Capture ReadBack() const {
    CaptureReading reading = ReadCapture(CaptureFile());
    EXPECT_EQ(reading.error, "");
    return reading.capture.value_or(Capture{});
  }

  std::string FileText() const {
    std::ifstream in(CaptureFile(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path CaptureFile() const { return folder_ / "bench.capture.jsonl"; }

  std::filesystem::path folder_;
  std::vector<Observation> captured_;
  std::vector<std::uint8_t> wire_;
};

}  // namespace orvexa::capture
