/*
 * Drives a simulated box with request bytes on a virtual clock and compares its replies, its
 * records and its chip's registers with exact values. Many tests go through Ask, which sends a
 * request, lets the reply latency pass and takes what has arrived. Tests about timing, split
 * commands or bytes in flight call Send, move the clock and take the bytes as separate steps. The
 * fixture's register values are the shared starting point, and AllRegisters repeats them, so the
 * two must change together.
 */
#include <gtest/gtest.h>

#include <string>

#include "SimTestHelpers.h"
#include "platform/VirtualClock.h"
#include "sim/VirtualBox.h"

namespace orvexa::sim {
namespace {

using testing::Bytes;
using testing::Exchange;
using testing::Send;
using testing::TakeAll;
using testing::Words;

// Ends the reply to a scan. Addresses are seven bits wide, so none can equal this byte.
constexpr std::uint8_t kEnd = 0x80;

// One chip at address 5 with a few recognisable registers; the magnet at 90
// degrees and a zero position of 1000 give relative position 24.
class VirtualBoxTest : public ::testing::Test {
 protected:
  VirtualBoxTest() {
    box_.SetSupply(true);
    chip_ = &box_.AddChip(5);
    chip_->SetRegister(7, 0xA55A);
    chip_->SetRegister(20, 0x1234);
    // The low seven bits of this register are the address, so 0x4205 keeps the chip at 5.
    chip_->SetRegister(48, 0x4205);
    chip_->SetRegister(49, 1000);
    chip_->SetRegister(55, 0xCAFE);
    chip_->SetMagnet({.angleDegrees = 90.0, .agcGain = 8});
  }

  // Bytes still waiting from before come back ahead of the reply, so a test that leaves some
  // unread sees them here.
  Bytes Ask(const Bytes& request) { return Exchange(box_, clock_, request); }

  // Must be declared before box_, which is constructed with it.
  platform::VirtualClock clock_;
  VirtualBox box_{clock_, "OX0001"};
  VirtualChip* chip_ = nullptr;
};

// The fixture's chip as the read of all registers gives it.
std::vector<std::uint16_t> AllRegisters() {
  std::vector<std::uint16_t> r(56, 0);
  r[0] = 5;
  r[7] = 0xA55A;
  r[20] = 0x1234;
  r[32] = 24;
  r[33] = 1024;
  // The gain of 8 sits in the top four bits: 8 << 12 = 0x8000. The magnet stands still, so the
  // speed bits below are zero.
  r[35] = 0x8000;
  r[48] = 0x4205;
  r[49] = 1000;
  r[55] = 0xCAFE;
  return r;
}

struct CommandCase {
  std::string name;
  bool supplyOn;
  Bytes request;
  Bytes reply;
};

class CommandTest : public VirtualBoxTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTest, AnswersWithTheBytesOfTheCommand) {
  const CommandCase& c = GetParam();
  box_.SetSupply(c.supplyOn);

  EXPECT_EQ(Ask(c.request), c.reply);
  // A command without a reply is logged too, with an empty one. The fixture's own setup sends no
  // command, so the count is one.
  ASSERT_EQ(box_.CommandLog().size(), 1u);
  EXPECT_EQ(box_.CommandLog().back().request, c.request);
  EXPECT_EQ(box_.CommandLog().back().reply, c.reply);
}

// After 'V', 'W' and 'Y' comes twice the chip address, plus one for a register read: 10 writes to
// chip 5, 11 reads from it, and 12 and 13 mean chip 6, which is absent. A failed write is answered
// with 0, while a failed read gets no reply at all.
std::vector<CommandCase> CommandCases() {
  const Bytes outputs = Words({24, 1024, 0, 0x8000});
  return {
      {"ReadOutputs", true, {'V', 10}, outputs},
      {"ReadAllRegisters", true, {'W', 10}, Words(AllRegisters())},
      {"ScanBus", true, {'X'}, {5, kEnd}},
      {"WriteRegister", true, {'Y', 10, 50, 0x12, 0x34}, {1}},
      {"WriteUnknownRegister", true, {'Y', 10, 56, 0, 1}, {0}},
      {"ReadRegister", true, {'Y', 11, 49}, {0x03, 0xE8}},
      {"ReadOutputRegister", true, {'Y', 11, 33}, {0x04, 0x00}},
      {"SetParametersEchoes", true, {'Z', 2, 240}, {240}},
      {"SupplyOffHasNoReply", true, {'Z', 3, 0}, {}},
      {"QuerySupplyOn", true, {'Z', 4, 0}, {1}},
      {"UnknownParameterCommand", true, {'Z', 9, 0}, {}},
      {"ReadOutputsOfAbsentChip", true, {'V', 12}, {}},
      {"ReadAllOfAbsentChip", true, {'W', 12}, {}},
      {"ReadRegisterOfAbsentChip", true, {'Y', 13, 49}, {}},
      {"WriteToAbsentChip", true, {'Y', 12, 49, 0, 1}, {0}},
      {"UnpoweredReadOutputs", false, {'V', 10}, {}},
      {"UnpoweredReadAll", false, {'W', 10}, {}},
      {"UnpoweredReadRegister", false, {'Y', 11, 49}, {}},
      {"UnpoweredWrite", false, {'Y', 10, 49, 0, 1}, {0}},
      {"UnpoweredScanFindsNothing", false, {'X'}, {kEnd}},
      {"QuerySupplyOff", false, {'Z', 4, 0}, {0}},
      {"UnpoweredSetParametersEchoes", false, {'Z', 2, 7}, {7}},
  };
}

INSTANTIATE_TEST_SUITE_P(Protocol, CommandTest, ::testing::ValuesIn(CommandCases()),
                         [](const auto& row) { return row.param.name; });

TEST_F(VirtualBoxTest, WrittenValueIsReadBack) {
  ASSERT_EQ(Ask({'Y', 10, 50, 0x12, 0x34}), Bytes{1});
  EXPECT_EQ(chip_->StoredRegister(50), 0x1234);
  EXPECT_EQ(Ask({'Y', 11, 50}), (Bytes{0x12, 0x34}));
}

TEST_F(VirtualBoxTest, SupplyCommandSwitchesTheSupply) {
  // The supply changes as soon as the last byte is received, so the clock need not move.
  Send(box_, {'Z', 3, 0});
  EXPECT_FALSE(box_.SupplyOn());
  Send(box_, {'Z', 3, 255});
  EXPECT_TRUE(box_.SupplyOn());
}

TEST_F(VirtualBoxTest, ScanReportsEachAddressOnceInAscendingOrder) {
  box_.AddChip(100);
  box_.AddChip(3);
  // A second chip at an address already taken must not make the scan list it twice.
  box_.AddChip(5);
  EXPECT_EQ(Ask({'X'}), (Bytes{3, 5, 100, kEnd}));
}

TEST(VirtualBoxLatencyTest, ReplyArrivesAfterTheLatencyAcrossATickWrap) {
  // Eight ms before the 32-bit tick wraps, so a latency of 16 ms puts the arrival at tick 8.
  platform::VirtualClock clock(0xFFFFFFF8u);
  VirtualBox box(clock, "OX0001");
  EXPECT_EQ(box.ReplyLatencyMs(), VirtualBox::kDefaultLatencyMs);
  box.SetReplyLatencyMs(16);

  Send(box, {'Z', 4, 0});
  std::uint32_t arrival = 0;
  ASSERT_TRUE(box.NextArrival(&arrival));
  EXPECT_EQ(arrival, 8u);

  clock.AdvanceMs(15);
  EXPECT_EQ(box.Available(), 0u);
  clock.AdvanceMs(1);
  // This box was never given a supply, so the query answers 0.
  EXPECT_EQ(TakeAll(box), Bytes{0});
  EXPECT_FALSE(box.NextArrival(&arrival));
}

TEST_F(VirtualBoxTest, RegisterValuesAreTakenWhenTheCommandIsHandled) {
  box_.SetReplyLatencyMs(10);
  Send(box_, {'V', 10});
  // Values taken on arrival instead would show 180 degrees: absolute 2048 and relative 2048 - 1000
  // = 1048.
  chip_->SetMagnet({.angleDegrees = 180.0});
  clock_.AdvanceMs(10);
  EXPECT_EQ(TakeAll(box_), Words({24, 1024, 0, 0x8000}));
}

TEST_F(VirtualBoxTest, OutputsOfOneReplyAreTakenAtOneMoment) {
  chip_->SetRegister(49, 0);
  chip_->SetMagnet({.speedHz = 1.0});
  // At one turn per second, 10 ms is about 41 of 4096 steps. With the zero position at 0 both
  // positions are equal only if they come from the same look at the time.
  clock_.SetCounterReadStep(platform::VirtualClock::kFrequency /
                            100);  // each look at the time: 10 ms

  for (const Bytes& request : {Bytes{'V', 10}, Bytes{'W', 10}}) {
    // 86 is 'V', whose reply starts at register 32. The reply to 'W' starts at register 0, so
    // register 32 lies 64 bytes in.
    const std::size_t first = request[0] == 86 ? 0 : 2 * 32;
    const Bytes reply = Ask(request);
    ASSERT_GE(reply.size(), first + 4);
    EXPECT_EQ(reply[first], reply[first + 2]) << "relative and absolute position disagree";
    EXPECT_EQ(reply[first + 1], reply[first + 3]);
  }
}

TEST_F(VirtualBoxTest, ChipMovesAtOnceWhenRegister48IsWritten) {
  ASSERT_EQ(Ask({'Y', 10, 48, 0x42, 9}), Bytes{1});
  EXPECT_EQ(Ask({'X'}), (Bytes{9, kEnd}));
  EXPECT_EQ(Ask({'Y', 11, 48}), Bytes{}) << "nobody answers at the old address";
  EXPECT_EQ(Ask({'Y', 19, 48}), (Bytes{0x42, 9}));
}

TEST_F(VirtualBoxTest, WriteOfEepromRegisterZeroMakesTheChipTakeItsStoredConfiguration) {
  ASSERT_EQ(Ask({'Y', 10, 1, 0x10, 0x20}), Bytes{1});
  ASSERT_EQ(Ask({'Y', 10, 49, 0x03, 0xE8}), Bytes{1});  // changed after it was stored

  // Storing 12 moves the chip to address 12 and loads register 49 from register 1 again, so 0x1020
  // replaces the later 0x03E8. The read below therefore uses 2 * 12 + 1 = 25.
  ASSERT_EQ(Ask({'Y', 10, 0, 0x00, 12}), Bytes{1});

  EXPECT_EQ(Ask({'X'}), (Bytes{12, kEnd}));
  EXPECT_EQ(Ask({'Y', 25, 49}), (Bytes{0x10, 0x20}));
}

TEST_F(VirtualBoxTest, SwitchingTheSupplyOnReloadsTheStoredConfiguration) {
  // Moves the chip to 9 in the working register only; register 0 still holds 5, which the power-up
  // brings back.
  ASSERT_EQ(Ask({'Y', 10, 48, 0, 9}), Bytes{1});
  chip_->SetRegister(1, 0x0777);

  Send(box_, {'Z', 3, 0});
  Send(box_, {'Z', 3, 255});

  EXPECT_EQ(Ask({'X'}), (Bytes{5, kEnd}));
  EXPECT_EQ(Ask({'Y', 11, 49}), (Bytes{0x07, 0x77}));
}

TEST_F(VirtualBoxTest, BytesThatStartNoCommandAreSkipped) {
  EXPECT_EQ(Ask({0x00, 'A', 0xFF, 0x80, 'Z', 4, 0}), Bytes{1});
  // The record of sent bytes keeps the skipped ones, while the command log holds just the
  // recognised command.
  EXPECT_EQ(box_.SentBytes(), (Bytes{0x00, 'A', 0xFF, 0x80, 'Z', 4, 0}));
  ASSERT_EQ(box_.CommandLog().size(), 1u);
  EXPECT_EQ(box_.CommandLog().back().request, (Bytes{'Z', 4, 0}));
}

// A command cut short by the sender must not swallow the next one.
TEST_F(VirtualBoxTest, ACommandLeftUnfinishedIsDroppedAfterAPause) {
  Send(box_, {'Y', 10});
  clock_.Sleep(VirtualBox::kCommandGapMs);
  Send(box_, {49});  // still within the gap: part of the same command
  clock_.Sleep(VirtualBox::kCommandGapMs + 1);
  // If the unfinished write were still open, 'Z' and 4 would complete it as the value 0x5A04 for
  // register 49.
  EXPECT_EQ(Ask({'Z', 4, 0}), Bytes{1});
  ASSERT_EQ(box_.CommandLog().size(), 1u);
  EXPECT_EQ(box_.CommandLog().back().request, (Bytes{'Z', 4, 0}));
}

TEST_F(VirtualBoxTest, CommandMayArriveInPieces) {
  Send(box_, {'Y'});
  Send(box_, {10, 49});
  Send(box_, {0x00});
  EXPECT_TRUE(box_.CommandLog().empty());
  Send(box_, {0x07});
  clock_.AdvanceMs(1);
  EXPECT_EQ(TakeAll(box_), Bytes{1});
  EXPECT_EQ(chip_->StoredRegister(49), 7);
}

TEST_F(VirtualBoxTest, CommandLogKeepsTheNewestCommandsWithTheirTicks) {
  // The log holds 200 commands, so 205 are sent, numbered 0 to 204, and the first five fall out.
  // The numbers must stay below 256 to fit the byte that carries them.
  for (std::size_t i = 0; i < VirtualBox::kCommandLogLength + 5; ++i) {
    Ask({'Z', 2, static_cast<std::uint8_t>(i)});
  }
  const auto& log = box_.CommandLog();
  ASSERT_EQ(log.size(), VirtualBox::kCommandLogLength);
  EXPECT_EQ(log.front().request, (Bytes{'Z', 2, 5}));
  EXPECT_EQ(log.back().request, (Bytes{'Z', 2, 204}));
  EXPECT_EQ(log.back().tick, 204u) << "each exchange took 1 ms";
  // The sent bytes are not cut to the log's length: 3 * 205 = 615 remain.
  EXPECT_EQ(box_.SentBytes().size(), 3 * (VirtualBox::kCommandLogLength + 5));

  box_.ClearRecord();
  EXPECT_TRUE(box_.CommandLog().empty());
  EXPECT_TRUE(box_.SentBytes().empty());
}

TEST_F(VirtualBoxTest, StaleBytesAreReadableAtOnceAheadOfLaterReplies) {
  box_.InjectStaleBytes({7, 8});
  EXPECT_EQ(box_.Available(), 2u);
  EXPECT_EQ(Ask({'Z', 4, 0}), (Bytes{7, 8, 1}));
}

TEST_F(VirtualBoxTest, PurgeDropsArrivedAndPendingBytes) {
  box_.InjectStaleBytes({7});
  Send(box_, {'Z', 4, 0});
  box_.PurgeReceiveQueue();
  // Far longer than the latency, so a reply that survived the purge would have arrived.
  clock_.AdvanceMs(100);
  EXPECT_EQ(box_.Available(), 0u);
  std::uint32_t arrival = 0;
  EXPECT_FALSE(box_.NextArrival(&arrival));
}

TEST_F(VirtualBoxTest, UnpluggingLosesTheSupplyAndEverythingInFlight) {
  box_.InjectStaleBytes({7});
  Send(box_, {'Z', 4});  // half a command
  box_.Unplug();

  EXPECT_FALSE(box_.Plugged());
  EXPECT_FALSE(box_.SupplyOn());
  EXPECT_EQ(box_.Available(), 0u);
  Send(box_, {'Z', 4, 0});
  EXPECT_EQ(box_.SentBytes(), (Bytes{'Z', 4})) << "an unplugged box hears nothing";

  box_.Plug();
  EXPECT_EQ(box_.PlugCount(), 2u);
  // Had 'Z', 4 survived, the leading 0 would complete it and there would be two replies instead of
  // one.
  EXPECT_EQ(Ask({0, 'Z', 4, 0}), Bytes{0}) << "the half command was lost with the power";
}

}  // namespace
}  // namespace orvexa::sim
