// A capture replayed into a fresh program: the same replies, outcomes and
// times; strict matching naming the first call that differs; following
// matching leaving the capture once for a virtual box with its registers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "CaptureFixture.h"
#include "capture/ReplayDriver.h"

namespace orvexa::capture {
namespace {

class ReplayTest : public CaptureFixture {
 protected:
  // The session run again on a replay of the capture, in a fresh program.
  std::vector<Observation> Replay(ReplayMatching matching, const BenchSession& session = {}) {
    replay_ = std::make_unique<ReplayDriver>(
        ReadBack(), clock_, matching,
        [this](const std::string& message) { notices_.push_back(message); });
    program_ = std::make_unique<ProgramLink>(*replay_, clock_, folder_ / "replay");
    return session.Run(*program_, clock_);
  }

  platform::VirtualClock clock_{1000};
  std::unique_ptr<ReplayDriver> replay_;
  std::unique_ptr<ProgramLink> program_;
  std::vector<std::string> notices_;
};

class BothMatchings : public ReplayTest, public ::testing::WithParamInterface<ReplayMatching> {};

TEST_P(BothMatchings, TheReplayGivesTheCapturedRepliesOutcomesAndTimes) {
  MakeCapture();
  EXPECT_EQ(Replay(GetParam()), captured_);
  EXPECT_EQ(notices_, std::vector<std::string>{});
  if (GetParam() == ReplayMatching::Strict) {
    EXPECT_EQ(replay_->Check(), std::nullopt);
  }
}

INSTANTIATE_TEST_SUITE_P(Matchings, BothMatchings,
                         ::testing::Values(ReplayMatching::Strict, ReplayMatching::Following));

TEST_F(ReplayTest, StrictMatchingNamesTheFirstExchangeThatDiffers) {
  MakeCapture();
  const Capture capture = ReadBack();
  const auto write =
      std::find_if(capture.calls.begin(), capture.calls.end(), [](const DriverCall& call) {
        return call.kind == CallKind::Write && call.bytes.front() == 'Y';
      });
  ASSERT_NE(write, capture.calls.end());

  BenchSession changed;
  changed.readBeforeWrite = true;
  const std::vector<Observation> seen = Replay(ReplayMatching::Strict, changed);

  const std::optional<ReplayDifference> difference = replay_->Check();
  ASSERT_TRUE(difference.has_value());
  EXPECT_EQ(difference->callNumber, write->number);
  EXPECT_EQ(difference->captured, "Write(handle 4097: 59 0a 31 01 23)");
  EXPECT_EQ(difference->made, "Write(handle 4097: 57 0a)");
  EXPECT_EQ(notices_, std::vector<std::string>{difference->Text()});
  // From there on the program finds no box, and learns so at once.
  ASSERT_EQ(seen[seen.size() - 3].step, "read all");
  EXPECT_FALSE(seen[seen.size() - 3].result);
  EXPECT_EQ(seen[seen.size() - 3].tick, seen[seen.size() - 4].tick);
  EXPECT_FALSE(seen.back().result);
  EXPECT_EQ(seen.back().tick - seen[seen.size() - 3].tick, BenchSession::kTickMs);
}

TEST_F(ReplayTest, StrictMatchingNamesTheFirstCallTheProgramDidNotMake) {
  MakeCapture();
  replay_ = std::make_unique<ReplayDriver>(ReadBack(), clock_, ReplayMatching::Strict);
  program_ = std::make_unique<ProgramLink>(*replay_, clock_, folder_ / "replay");
  program_->link.ListDevices(false);

  const std::optional<ReplayDifference> difference = replay_->Check();
  ASSERT_TRUE(difference.has_value());
  EXPECT_EQ(difference->Text(),
            "call 3 differs from the capture:\n"
            "  captured: OpenEx(\"ORX001\", flags 1)\n"
            "  made:     nothing: the program made no more calls");
}

TEST_F(ReplayTest, FollowingLeavesTheCaptureOnceAndGoesOnFromTheCapturedRegisters) {
  MakeCapture();
  BenchSession open;
  open.closeAtEnd = false;
  const std::vector<Observation> seen = Replay(ReplayMatching::Following, open);
  ASSERT_EQ(seen, captured_);
  ASSERT_EQ(notices_, std::vector<std::string>{});

  // Asked something the capture never saw, the virtual box answers.
  link::InterfaceLink& link = program_->link;
  EXPECT_TRUE(link.WriteRegister(BenchSession::kAddress, 50, 0x0042));
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_.front(), *replay_->LeaveMessage());
  // The link polls the queue before it sends: that is the first call the
  // capture does not hold.
  EXPECT_EQ(notices_.front(),
            "Replay left the capture at 1.485 s: it does not hold GetQueueStatus(handle 4097); a "
            "virtual box with the captured registers goes on from there.");

  // It holds the registers the capture last read and wrote, and the magnet
  // where the last readout put it.
  ASSERT_TRUE(link.ReadAllRegisters(BenchSession::kAddress));
  std::array<std::uint16_t, link::kRegisterCount> expected = captured_.back().registers;
  expected[50] = 0x0042;
  EXPECT_EQ(program_->state.RegMirror, expected);
  ASSERT_TRUE(link.ReadOutputs(BenchSession::kAddress));
  EXPECT_EQ(program_->state.RegMirror, expected);
  EXPECT_EQ(notices_.size(), 1u);
}

// What the program does once a second by its own timer, on a tick of the
// second that the replay meets at another moment than the capture holds it.
struct OnceASecond {
  const char* name;
  std::function<void(ProgramLink&)> call;
  // The tick of every ten it falls on.
  std::uint32_t capturedTick;
  std::uint32_t replayedTick;
};

void PrintTo(const OnceASecond& param, std::ostream* out) {
  *out << param.name;
}

// The readouts' positions, and the chips found after each once-a-second call.
struct Seen {
  std::vector<std::uint16_t> positions;
  std::vector<std::size_t> found;
  bool operator==(const Seen&) const = default;
};

class FollowingOnceASecond : public ReplayTest,
                             public ::testing::WithParamInterface<OnceASecond> {};

TEST_P(FollowingOnceASecond, TakesItFromTheCaptureWhenItFallsOnAnotherTick) {
  const auto session = [](ProgramLink& program, platform::Clock& clock, std::uint32_t onTick,
                          const std::function<void()>& turn) {
    Seen seen;
    program.link.ListDevices(false);
    EXPECT_TRUE(program.link.ConnectInterface());
    for (std::uint32_t tick = 1; tick <= 25; ++tick) {
      clock.Sleep(BenchSession::kTickMs);
      if (tick % 10 == onTick) {
        GetParam().call(program);
        seen.found.push_back(program.state.FoundAddresses.size());
      }
      turn();
      program.link.ReadOutputs(BenchSession::kAddress);
      seen.positions.push_back(program.state.RegMirror[33]);
    }
    return seen;
  };
  Seen captured;
  {
    platform::VirtualClock clock(1000);
    sim::SimDriver sim(clock);
    sim::VirtualChip& chip = AddBenchBox(sim);
    CaptureDriver capture(sim, clock);
    ASSERT_EQ(
        capture.Start({CaptureFile(), TestHeader(), CaptureSettings::kDefaultSizeLimitBytes, {}}),
        "");
    ProgramLink program(capture, clock, folder_ / "capture");
    captured = session(program, clock, GetParam().capturedTick, [&chip] {
      sim::MagnetState magnet = chip.Magnet();
      magnet.angleDegrees += 3.0;
      chip.SetMagnet(magnet);
    });
  }
  replay_ = std::make_unique<ReplayDriver>(
      ReadBack(), clock_, ReplayMatching::Following,
      [this](const std::string& message) { notices_.push_back(message); });
  ProgramLink program(*replay_, clock_, folder_ / "replay");
  EXPECT_EQ(session(program, clock_, GetParam().replayedTick, [] {}), captured);
  EXPECT_EQ(notices_, std::vector<std::string>{});
}

// A scan three ticks late is nearer in time to other exchanges' polls and
// reads than to its own: it must get its own exchange's answers whole.
INSTANTIATE_TEST_SUITE_P(
    Calls, FollowingOnceASecond,
    ::testing::Values(OnceASecond{"DeviceListATickEarly",
                                  [](ProgramLink& program) { program.link.ListDevices(false); }, 0,
                                  9},
                      OnceASecond{"BusScanThreeTicksLate",
                                  [](ProgramLink& program) { program.link.ScanBus(); }, 2, 5}),
    [](const ::testing::TestParamInfo<OnceASecond>& param) { return param.param.name; });

TEST_F(ReplayTest, ACaptureStartedMidSessionReplaysFromTheProgramsOwnStart) {
  // The program opens the box and reads the chip as the windows do when they
  // start; then the capture starts (the Chart window's "Capture link…").
  const auto start = [](ProgramLink& program) {
    program.link.ListDevices(false);
    EXPECT_TRUE(program.link.ConnectInterface());
    EXPECT_TRUE(program.link.ScanBus());
    EXPECT_TRUE(program.link.ReadAllRegisters(BenchSession::kAddress));
  };
  const auto readouts = [](ProgramLink& program, platform::Clock& clock,
                           const std::function<void()>& turn) {
    std::vector<Observation> seen;
    for (int i = 0; i < 10; ++i) {
      clock.Sleep(BenchSession::kTickMs);
      turn();
      const bool read = program.link.ReadOutputs(BenchSession::kAddress);
      Observation readout;
      readout.step = "readout";
      readout.tick = clock.TickCount();
      readout.result = read;
      readout.registers = program.state.RegMirror;
      seen.push_back(readout);
    }
    return seen;
  };
  std::vector<Observation> captured;
  {
    platform::VirtualClock clock(1000);
    sim::SimDriver sim(clock);
    sim::VirtualChip& chip = AddBenchBox(sim);
    CaptureDriver capture(sim, clock);
    ProgramLink program(capture, clock, folder_ / "capture");
    start(program);
    const std::function<void()> turn = [&chip] {
      sim::MagnetState magnet = chip.Magnet();
      magnet.angleDegrees += 5.0;
      chip.SetMagnet(magnet);
    };
    readouts(program, clock, turn);
    ASSERT_EQ(
        capture.Start({CaptureFile(), TestHeader(), CaptureSettings::kDefaultSizeLimitBytes, {}}),
        "");
    const std::uint32_t startTick = clock.TickCount();
    captured = readouts(program, clock, turn);
    for (Observation& seen : captured) {
      seen.tick -= startTick;
    }
  }
  const Capture capture = ReadBack();
  EXPECT_GT(capture.header.prologueCalls, 0u);

  replay_ = std::make_unique<ReplayDriver>(
      capture, clock_, ReplayMatching::Following,
      [this](const std::string& message) { notices_.push_back(message); });
  ProgramLink program(*replay_, clock_, folder_ / "replay");
  start(program);
  const std::uint32_t startTick = clock_.TickCount();
  std::vector<Observation> replayed = readouts(program, clock_, [] {});
  for (Observation& seen : replayed) {
    seen.tick -= startTick;
  }
  EXPECT_EQ(replayed, captured);
  EXPECT_EQ(notices_, std::vector<std::string>{});
}

}  // namespace
}  // namespace orvexa::capture
