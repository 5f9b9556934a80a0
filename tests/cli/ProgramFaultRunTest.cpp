// program on the virtual box with a fault injected at a random step of a
// few hundred runs: it exits 0 only when the chip's registers 48 to 55 and
// EEPROM 0 to 7 equal the file, and always without a fault.
#include <gtest/gtest.h>

#include <random>

#include "CliFixture.h"
#include "ftdi/ForwardingDriver.h"

namespace orvexa::testing {
namespace {

enum class Fault {
  None,
  RefuseWrites,
  RefuseEepromWrites,
  StuckEepromBit,
  DropReply,
  TruncateReply,
  PadReply,
  GarbleReply,
  DelayReply,
  NoiseReply,
};
constexpr int kFaultKinds = 10;

// Starts the fault when the program sends its `step`-th write to the box,
// so it hits that command's reply, or every write from then on.
class FaultAtStep final : public ftdi::ForwardingDriver {
 public:
  FaultAtStep(ftdi::FtDriver& inner, sim::VirtualBox& box)
      : ftdi::ForwardingDriver(inner), box_(box) {}

  void Arm(Fault fault, int step) {
    fault_ = fault;
    step_ = step;
    writes_ = 0;
  }
  int Writes() const { return writes_; }

  FT_STATUS Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                  std::uint32_t* bytesWritten) override {
    if (++writes_ == step_) {
      Inject();
    }
    return ftdi::ForwardingDriver::Write(handle, buffer, toWrite, bytesWritten);
  }

 private:
  void Inject() {
    sim::BoxFaults& faults = box_.Faults();
    const auto reply = [&](sim::ReplyFault kind) {
      faults.replyFault = kind;
      faults.replyFaultCount = 1;
      faults.replyFaultCommand = 0;
    };
    switch (fault_) {
      case Fault::RefuseWrites:
        faults.refuseWrites = true;
        break;
      case Fault::RefuseEepromWrites:
        faults.refuseEepromWrites = true;
        break;
      case Fault::DropReply:
        reply(sim::ReplyFault::Drop);
        break;
      case Fault::TruncateReply:
        reply(sim::ReplyFault::Truncate);
        break;
      case Fault::PadReply:
        reply(sim::ReplyFault::Pad);
        break;
      case Fault::GarbleReply:
        reply(sim::ReplyFault::Garble);
        break;
      case Fault::DelayReply:
        reply(sim::ReplyFault::Delay);
        break;
      case Fault::NoiseReply:
        reply(sim::ReplyFault::Noise);
        break;
      case Fault::None:
      case Fault::StuckEepromBit:
        break;
    }
  }

  sim::VirtualBox& box_;
  Fault fault_ = Fault::None;
  int step_ = 0;
  int writes_ = 0;
};

class ProgramFaultRun : public CliFixture {};

TEST_F(ProgramFaultRun, NeverPassesUnlessTheChipEqualsTheFile) {
  constexpr std::uint32_t kSeed = 20261216;
  constexpr int kRuns = 300;
  std::cout << "seed " << kSeed << ", " << kRuns << " runs\n";
  RecordProperty("seed", static_cast<int>(kSeed));
  std::mt19937 random(kSeed);
  const auto uniform = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  FaultAtStep driver(driver_, *box_);
  runDriver_ = &driver;

  // How many writes a clean run makes, to place the faults among them.
  WriteConfiguration(File("run.orx"), {0x0100, 0, 0, 0x8050, 0, 0, 0, 0});
  driver.Arm(Fault::None, 0);
  ASSERT_EQ(Run({"program", File("run.orx").string()}).exitCode, 0);
  const int cleanWrites = driver.Writes();
  ASSERT_GT(cleanWrites, 20);

  int passed = 0;
  int caught = 0;
  for (int run = 0; run < kRuns; ++run) {
    // A fresh chip: its configuration and image as the demo's.
    box_->Faults() = {};
    box_->SetSupply(false);
    chip_->ClearStuckEepromBits();
    const std::uint16_t demo[8] = {0x0100, 0, 0, 0x8050, 0, 0, 0, 0};
    for (std::size_t k = 0; k < 8; ++k) {
      chip_->SetRegister(k, demo[k]);
      chip_->SetRegister(48 + k, demo[k]);
    }
    // A random configuration at a random address; words 52 to 55 as the
    // image holds them, since programming stores only 48 to 51.
    const std::array<std::uint16_t, 8> file = {static_cast<std::uint16_t>(uniform(0, 0xFFFF)),
                                               static_cast<std::uint16_t>(uniform(0, 0xFFFF)),
                                               static_cast<std::uint16_t>(uniform(0, 0xFFFF)),
                                               static_cast<std::uint16_t>(uniform(0, 0xFFFF)),
                                               0,
                                               0,
                                               0,
                                               0};
    WriteConfiguration(File("run.orx"), file);
    const auto fault = static_cast<Fault>(uniform(0, kFaultKinds - 1));
    const int step = uniform(1, cleanWrites);
    if (fault == Fault::StuckEepromBit) {
      const auto bit = static_cast<unsigned>(uniform(0, 127));
      chip_->SetStuckEepromBits(bit / 16, static_cast<std::uint16_t>(1u << (bit % 16)),
                                static_cast<std::uint16_t>(uniform(0, 1) << (bit % 16)));
    }
    driver.Arm(fault, step);

    const Result result = Run({"program", File("run.orx").string()});
    bool chipEqualsFile = true;
    for (std::size_t k = 0; k < 8; ++k) {
      chipEqualsFile = chipEqualsFile && chip_->StoredRegister(48 + k) == file[k] &&
                       chip_->StoredRegister(k) == file[k];
    }
    const std::string shown = "run " + std::to_string(run) + ", fault " +
                              std::to_string(static_cast<int>(fault)) + " at write " +
                              std::to_string(step) + "\n" + result.out + result.err;
    if (result.exitCode == 0) {
      ++passed;
      EXPECT_TRUE(chipEqualsFile) << shown;
    } else {
      ++caught;
      EXPECT_TRUE(result.exitCode == 1 || result.exitCode == 4) << shown;
      EXPECT_FALSE(result.err.empty()) << shown;
    }
    if (fault == Fault::None) {
      EXPECT_EQ(result.exitCode, 0) << shown;
    }
  }
  std::cout << passed << " runs passed, " << caught << " failed and said why\n";
  // The faults bite often, and a run that recovers from one still passes.
  EXPECT_GT(caught, kRuns / 4);
  EXPECT_GT(passed, kRuns / 4);
}

}  // namespace
}  // namespace orvexa::testing
