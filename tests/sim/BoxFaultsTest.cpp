/*
 * Sets faults on a simulated box, sends it commands and compares the bytes that come back with the
 * true reply. Each test starts with the supply on and one chip at address 5. A reply fault is set
 * before the command is sent and is spent on replies that match its command letter, if one is set,
 * until its count runs out. Replies arrive by the virtual clock, so a test moves the clock to see
 * late bytes or the moment of an unplug.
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

// 10 is the chip's address 5 times two; reading one of its registers uses 11.
const Bytes kReadOutputs{'V', 10};
const Bytes kQuerySupply{'Z', 4, 0};

class BoxFaultsTest : public ::testing::Test {
 protected:
  BoxFaultsTest() {
    box_.SetSupply(true);
    chip_ = &box_.AddChip(5);
    chip_->SetMagnet({.angleDegrees = 123.0, .agcGain = 9});
  }

  Bytes Ask(const Bytes& request) { return Exchange(box_, clock_, request); }

  platform::VirtualClock clock_;
  VirtualBox box_{clock_, "OX0001"};
  VirtualChip* chip_ = nullptr;
};

enum class Shape { Same, Prefix, Extends, Follows, AllDiffer, Nothing };

struct ReplyFaultCase {
  std::string name;
  ReplyFault fault;
  std::size_t onTime;  // bytes readable once the latency has passed
  std::size_t late;    // bytes that come only after the fault's delay
  Shape shape;
};

class ReplyFaultTest : public BoxFaultsTest,
                       public ::testing::WithParamInterface<ReplyFaultCase> {};

TEST_P(ReplyFaultTest, SpoilsTheNextReply) {
  const ReplyFaultCase& c = GetParam();
  const Bytes truth = Ask(kReadOutputs);
  ASSERT_EQ(truth.size(), 8u);
  box_.Faults().replyFault = c.fault;
  box_.Faults().replyFaultCount = 1;

  const Bytes onTime = Ask(kReadOutputs);
  // Ask moves the clock just to the ordinary reply time, so a delayed reply is still
  // kReplyDelayFaultMs away. One millisecond short of that nothing may be readable, and the last
  // one brings it.
  clock_.AdvanceMs(kReplyDelayFaultMs - 1);
  EXPECT_EQ(box_.Available(), 0u);
  clock_.AdvanceMs(1);
  const Bytes late = TakeAll(box_);

  EXPECT_EQ(onTime.size(), c.onTime);
  EXPECT_EQ(late.size(), c.late);
  Bytes got = onTime;
  got.insert(got.end(), late.begin(), late.end());
  // The log holds the spoiled reply as it was delivered, not the true one.
  EXPECT_EQ(box_.CommandLog().back().reply, got);
  switch (c.shape) {
    case Shape::Same:
      EXPECT_EQ(got, truth);
      break;
    case Shape::Prefix:
      EXPECT_EQ(got, Bytes(truth.begin(), truth.begin() + 7));
      break;
    case Shape::Extends:
      EXPECT_EQ(Bytes(got.begin(), got.begin() + 8), truth);
      break;
    case Shape::Follows:
      EXPECT_EQ(Bytes(got.end() - 8, got.end()), truth);
      break;
    case Shape::AllDiffer:
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NE(got[i], truth[i]) << "byte " << i;
      }
      break;
    case Shape::Nothing:
      break;
  }
  EXPECT_EQ(Ask(kReadOutputs), truth) << "the fault was for one reply only";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ReplyFaultTest,
    ::testing::Values(
        ReplyFaultCase{"Drop", ReplyFault::Drop, 0, 0, Shape::Nothing},
        ReplyFaultCase{"Truncate", ReplyFault::Truncate, 7, 0, Shape::Prefix},
        ReplyFaultCase{"Pad", ReplyFault::Pad, 9, 0, Shape::Extends},
        ReplyFaultCase{"Delay", ReplyFault::Delay, 0, 8, Shape::Same},
        ReplyFaultCase{"Garble", ReplyFault::Garble, 8, 0, Shape::AllDiffer},
        ReplyFaultCase{"Noise", ReplyFault::Noise, 8 + kNoiseBytes, 0, Shape::Follows},
        ReplyFaultCase{"Long", ReplyFault::Long, 8 + kLongReplyExtraBytes, 0, Shape::Extends}),
    [](const auto& row) { return row.param.name; });

TEST_F(BoxFaultsTest, FaultCountsOnlyRepliesOfItsCommandLetter) {
  box_.Faults().replyFault = ReplyFault::Drop;
  box_.Faults().replyFaultCount = 2;
  box_.Faults().replyFaultCommand = 'Z';

  // The count of 2 is still whole after the next three commands: V is not the letter asked for,
  // switching the supply has no reply, and no chip sits at address 6. Two queries then use it up
  // and the third gets its 1.
  EXPECT_EQ(Ask(kReadOutputs).size(), 8u);
  Send(box_, {'Z', 3, 255});  // no reply: does not use the fault up
  EXPECT_EQ(Ask({'V', 12}), Bytes{}) << "absent chip: no reply to spoil";
  EXPECT_EQ(Ask(kQuerySupply), Bytes{});
  EXPECT_EQ(Ask(kQuerySupply), Bytes{});
  EXPECT_EQ(Ask(kQuerySupply), Bytes{1});
}

TEST_F(BoxFaultsTest, NegativeCountSpoilsEveryReply) {
  // The count is left at its default, which does not run out here: five replies in a row each lose
  // a byte.
  box_.Faults().replyFault = ReplyFault::Truncate;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Ask(kReadOutputs).size(), 7u);
  }
}

TEST_F(BoxFaultsTest, ReplacementAnswersInsteadOfTheTrueReply) {
  box_.Faults().replyFault = ReplyFault::Replace;
  box_.Faults().replyFaultCommand = 'V';
  box_.Faults().replyFaultCount = 1;
  box_.Faults().replacementReply = {1, 2, 3};
  EXPECT_EQ(Ask(kQuerySupply), Bytes{1}) << "another command's reply is left alone";
  EXPECT_EQ(Ask(kReadOutputs), (Bytes{1, 2, 3}));
  EXPECT_EQ(Ask(kReadOutputs).size(), 8u);
}

TEST_F(BoxFaultsTest, DelayedReplyTurnsUpBehindLaterOnes) {
  box_.Faults().replyFault = ReplyFault::Delay;
  box_.Faults().replyFaultCount = 1;
  // Sent at 0 and normally due at 1 ms, this reply now comes at 1 + kReplyDelayFaultMs. The query
  // after it is not held back, so an old answer can turn up after a newer one.
  EXPECT_EQ(Ask({'Z', 2, 240}), Bytes{});
  EXPECT_EQ(Ask(kQuerySupply), Bytes{1});
  std::uint32_t arrival = 0;
  ASSERT_TRUE(box_.NextArrival(&arrival));
  EXPECT_EQ(arrival, 1 + kReplyDelayFaultMs);
  clock_.AdvanceMs(kReplyDelayFaultMs);
  EXPECT_EQ(TakeAll(box_), Bytes{240});
}

struct WriteRefusalCase {
  std::string name;
  bool refuseWrites;
  bool refuseEepromWrites;
  std::uint8_t reg;
  std::uint8_t ack;
};

class WriteRefusalTest : public BoxFaultsTest,
                         public ::testing::WithParamInterface<WriteRefusalCase> {};

TEST_P(WriteRefusalTest, RefusedWriteIsAnsweredZeroAndChangesNothing) {
  const WriteRefusalCase& c = GetParam();
  box_.Faults().refuseWrites = c.refuseWrites;
  box_.Faults().refuseEepromWrites = c.refuseEepromWrites;
  const std::uint16_t before = chip_->StoredRegister(c.reg);

  EXPECT_EQ(Ask({'Y', 10, c.reg, 0x00, 0x45}), Bytes{c.ack});
  // An ack of 1 goes with a stored value of 0x45, an ack of 0 with the value from before the
  // write.
  EXPECT_EQ(chip_->StoredRegister(c.reg), c.ack ? 0x45 : before);
}

// The EEPROM refusal is tried on registers 0 and 31 and must let 49 through, while refusing all
// writes covers 49 as well.
INSTANTIATE_TEST_SUITE_P(
    Faults, WriteRefusalTest,
    ::testing::Values(WriteRefusalCase{"NoFaultEeprom", false, false, 3, 1},
                      WriteRefusalCase{"AllRefusedConfiguration", true, false, 49, 0},
                      WriteRefusalCase{"AllRefusedEeprom", true, false, 3, 0},
                      WriteRefusalCase{"EepromRefusedRegister0", false, true, 0, 0},
                      WriteRefusalCase{"EepromRefusedRegister31", false, true, 31, 0},
                      WriteRefusalCase{"EepromRefusedAllowsConfiguration", false, true, 49, 1}),
    [](const auto& row) { return row.param.name; });

TEST_F(BoxFaultsTest, EepromRefusalStillAcceptsAnOutputRegister) {
  box_.Faults().refuseEepromWrites = true;
  EXPECT_EQ(Ask({'Y', 10, 32, 0, 1}), Bytes{1});
}

TEST_F(BoxFaultsTest, StuckEepromBitShowsInTheReadBack) {
  // Holds bit 8 at 0: the write of 0xFFFF is acknowledged with 1 but reads back as 0xFEFF, so the
  // ack alone does not reveal the fault.
  chip_->SetStuckEepromBits(2, 0x0100, 0);
  ASSERT_EQ(Ask({'Y', 10, 2, 0xFF, 0xFF}), Bytes{1}) << "the chip cannot tell";
  EXPECT_EQ(Ask({'Y', 11, 2}), (Bytes{0xFE, 0xFF}));
}

TEST_F(BoxFaultsTest, UnplugHappensWhenTheNextReplyWouldBeReady) {
  box_.SetReplyLatencyMs(10);
  box_.Faults().unplugDuringNextReply = true;
  Send(box_, {'Z', 3, 255});  // no reply
  Send(box_, kQuerySupply);
  // The flag is spent as soon as a command with a reply is sent, though the unplug itself waits
  // for that reply's time.
  EXPECT_FALSE(box_.Faults().unplugDuringNextReply);

  clock_.AdvanceMs(9);
  EXPECT_EQ(box_.Available(), 0u);
  EXPECT_TRUE(box_.Plugged());
  std::uint32_t arrival = 0;
  // The unplug counts as an arrival, so code sleeping until the next arrival wakes at 10 ms and
  // finds the box gone, although no byte comes.
  ASSERT_TRUE(box_.NextArrival(&arrival));
  EXPECT_EQ(arrival, 10u);

  clock_.AdvanceMs(1);
  EXPECT_EQ(box_.Available(), 0u);
  EXPECT_FALSE(box_.Plugged());
  EXPECT_TRUE(box_.CommandLog().back().reply.empty());
}

TEST_F(BoxFaultsTest, UnplugInTheMiddleOfAReplyLetsItsFirstHalfThrough) {
  const Bytes truth = Ask(kReadOutputs);
  box_.SetReplyLatencyMs(10);
  box_.Faults().unplugDuringNextReply = true;
  Send(box_, kReadOutputs);

  clock_.AdvanceMs(10);
  // Half of the 8 bytes arrive at 10 ms and the box goes 1 ms later. The one-byte reply of the
  // test above has no first half to deliver, so there the box goes at 10 ms.
  EXPECT_EQ(TakeAll(box_), Bytes(truth.begin(), truth.begin() + 4));
  EXPECT_TRUE(box_.Plugged());
  EXPECT_EQ(box_.CommandLog().back().reply, Bytes(truth.begin(), truth.begin() + 4));

  clock_.AdvanceMs(1);
  EXPECT_EQ(box_.Available(), 0u);
  EXPECT_FALSE(box_.Plugged());
}

}  // namespace
}  // namespace orvexa::sim
