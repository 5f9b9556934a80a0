// Replies that are not what their command asks for: bytes left waiting from
// an earlier exchange, and replies that come with more bytes than they
// should. Nothing of them may reach RegMirror, FoundAddresses or the answer
// to a later command.
#include <functional>

#include "LinkFixture.h"

namespace orvexa::link {

using testing::LinkFixture;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kAddress = 5;
// A byte the chip's registers never hold here; below 128, so a scan would
// take it for an address.
constexpr std::uint8_t kStale = 0x6E;
constexpr std::uint16_t kStaleWord = 0x6E6E;

class BadReplyTest : public LinkFixture {
 protected:
  void SetUp() override {
    box_ = &Connected(kAddress);
    chip_ = box_->ChipAt(kAddress);
    for (std::size_t reg = 0; reg < 56; ++reg) {
      chip_->SetRegister(reg, static_cast<std::uint16_t>(0x0100 * reg + 0x11));
    }
    chip_->SetRegister(48, kAddress);
    chip_->SetMagnet({.angleDegrees = 90.0});
  }

  bool QueueEmpty() { return link_.PollRxQueue() == FT_OK && state_.RxQueueCount == 0; }

  sim::VirtualBox* box_ = nullptr;
  sim::VirtualChip* chip_ = nullptr;
};

struct StaleCase {
  const char* name;
  Bytes stale;  // as long as the command's reply, so it would pass for one
  std::function<bool(InterfaceLink&)> run;
};

TEST_F(BadReplyTest, BytesWaitingBeforeACommandAreNotTakenForItsReply) {
  const StaleCase cases[] = {
      {"register write (a stale refusal)",
       {0},
       [](InterfaceLink& l) { return l.WriteRegister(kAddress, 50, 0x1234); }},
      {"register read", Bytes(2, kStale),
       [](InterfaceLink& l) { return l.ReadRegister(kAddress, 51) == 0x3311; }},
      {"read all", Bytes(112, kStale),
       [](InterfaceLink& l) { return l.ReadAllRegisters(kAddress); }},
      {"outputs", Bytes(8, kStale), [](InterfaceLink& l) { return l.ReadOutputs(kAddress); }},
      {"scan",
       {kStale, 0x80},
       [](InterfaceLink& l) { return l.ScanBus() && l.State().FoundAddresses == Bytes{kAddress}; }},
      {"parameters (a stale wrong echo)",
       {0},
       [](InterfaceLink& l) { return l.SetInterfaceParameters(15, 0); }},
  };
  for (const StaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    state_.RegMirror.fill(0);
    box_->InjectStaleBytes(c.stale);
    EXPECT_TRUE(c.run(link_));
    for (const std::uint16_t word : state_.RegMirror) {
      EXPECT_NE(word, kStaleWord);
    }
    EXPECT_TRUE(QueueEmpty());
  }
  EXPECT_EQ(chip_->StoredRegister(50), 0x1234);
  EXPECT_TRUE(dialogs_.messages.empty());
}

struct LengthCase {
  const char* name;
  std::function<bool(InterfaceLink&)> run;  // true when the command succeeded
  // Noise below 128 ahead of a scan reply reads as addresses; only bytes
  // after its end byte tell a scan reply from a bad one.
  bool noiseCanBeTold = true;
};

// Noise ahead of a reply, or a reply that runs on beyond the receive
// buffer: the command fails, the queue is emptied, RegMirror and
// FoundAddresses keep nothing of it, and the next command is answered right.
TEST_F(BadReplyTest, AReplyLongerThanItsCommandAsksForFailsAndLeavesNothing) {
  const LengthCase cases[] = {
      {"register write", [](InterfaceLink& l) { return l.WriteRegister(kAddress, 50, 0x4321); }},
      {"register read", [](InterfaceLink& l) { return l.ReadRegister(kAddress, 51).has_value(); }},
      {"read all", [](InterfaceLink& l) { return l.ReadAllRegisters(kAddress); }},
      {"outputs", [](InterfaceLink& l) { return l.ReadOutputs(kAddress); }},
      {"scan", [](InterfaceLink& l) { return l.ScanBus(); }, false},
      {"parameters", [](InterfaceLink& l) { return l.SetInterfaceParameters(15, 0); }},
      {"supply query", [](InterfaceLink& l) { return l.QueryPower(); }},
  };
  const sim::ReplyFault faults[] = {sim::ReplyFault::Noise, sim::ReplyFault::Long};
  for (const sim::ReplyFault fault : faults) {
    for (const LengthCase& c : cases) {
      if (fault == sim::ReplyFault::Noise && !c.noiseCanBeTold) {
        continue;
      }
      SCOPED_TRACE(std::string(c.name) + (fault == sim::ReplyFault::Noise ? " noise" : " long"));
      const auto mirror = state_.RegMirror;
      state_.FoundAddresses.clear();
      box_->Faults().replyFault = fault;
      box_->Faults().replyFaultCount = 1;
      EXPECT_FALSE(c.run(link_));
      EXPECT_EQ(state_.RegMirror, mirror);
      EXPECT_TRUE(state_.FoundAddresses.empty());
      EXPECT_TRUE(QueueEmpty());

      EXPECT_TRUE(c.run(link_)) << "the next exchange";
      for (const std::uint8_t address : state_.FoundAddresses) {
        EXPECT_EQ(address, kAddress);
      }
    }
  }
  EXPECT_TRUE(dialogs_.messages.empty());
}

// A register read whose reply comes too late gives nothing, and the late
// bytes do not answer the read that follows.
TEST_F(BadReplyTest, ALateRegisterValueDoesNotAnswerTheNextRead) {
  box_->Faults().replyFault = sim::ReplyFault::Delay;
  box_->Faults().replyFaultCount = 1;
  state_.RegMirror[49] = 0x0BAD;
  EXPECT_FALSE(link_.ReadRegister(kAddress, 49).has_value());
  EXPECT_EQ(state_.RegMirror[49], 0x0BAD);
  clock_.Sleep(sim::kReplyDelayFaultMs);
  EXPECT_EQ(link_.ReadRegister(kAddress, 51), std::optional<std::uint16_t>(0x3311));
}

}  // namespace
}  // namespace orvexa::link
