// The record of how the box answered the last exchanges: which commands
// count, which replies count as failed, and the window of the last 20.
#include <functional>

#include "LinkFixture.h"

namespace orvexa::link {

using testing::LinkFixture;

namespace {

constexpr std::uint8_t kAddress = 5;

class ReplyHistoryTest : public LinkFixture {
 protected:
  // The record is cleared after connecting, so anything connecting put there stays out of the
  // counts the tests check.
  void SetUp() override {
    box_ = &Connected(kAddress);
    state_.Replies.Clear();
  }

  // A count of -1 keeps the fault on for as many replies as a test asks for, and command 0 lets it
  // hit any command in the table below. Passing None switches it off again.
  void SpoilReplies(sim::ReplyFault fault) {
    box_->Faults().replyFault = fault;
    box_->Faults().replyFaultCount = -1;
    box_->Faults().replyFaultCommand = 0;
  }

  sim::VirtualBox* box_ = nullptr;
};

struct CommandCase {
  const char* name;
  std::function<void(InterfaceLink&)> run;
};

// An entry here must make one exchange per call, however much it fetches: the tests expect "read
// all" and "scan" to add 1 to the count, like a single register read.
const CommandCase kCommandsThatAwaitAReply[] = {
    {"write", [](InterfaceLink& l) { l.WriteRegister(kAddress, 50, 0x1234); }},
    {"read", [](InterfaceLink& l) { l.ReadRegister(kAddress, 51); }},
    {"read all", [](InterfaceLink& l) { l.ReadAllRegisters(kAddress); }},
    {"outputs", [](InterfaceLink& l) { l.ReadOutputs(kAddress); }},
    {"scan", [](InterfaceLink& l) { l.ScanBus(); }},
    {"parameters", [](InterfaceLink& l) { l.SetInterfaceParameters(15, 0); }},
    {"supply query", [](InterfaceLink& l) { l.QueryPower(); }},
};

TEST_F(ReplyHistoryTest, EachCommandThatAwaitsAReplyCountsAsOnTimeOrFailed) {
  struct FaultCase {
    const char* name;
    sim::ReplyFault fault;
    bool onTime;
  };
  const FaultCase faults[] = {
      {"answered", sim::ReplyFault::None, true},
      {"lost", sim::ReplyFault::Drop, false},
      {"late", sim::ReplyFault::Delay, false},
      {"a byte short", sim::ReplyFault::Truncate, false},
      {"noise ahead", sim::ReplyFault::Noise, false},
  };
  for (const FaultCase& f : faults) {
    for (const CommandCase& c : kCommandsThatAwaitAReply) {
      SCOPED_TRACE(std::string(f.name) + ", " + c.name);
      SpoilReplies(f.fault);
      state_.Replies.Clear();
      c.run(link_);
      EXPECT_EQ(state_.Replies.Count(), 1u);
      EXPECT_EQ(state_.Replies.Failed(), f.onTime ? 0u : 1u);
      // A late reply must not spoil the next case.
      SpoilReplies(sim::ReplyFault::None);
      // The clock has to pass the delay before the purge. In the other order the late bytes would
      // arrive after the buffer was emptied and be taken for the next command's reply.
      clock_.AdvanceMs(sim::kReplyDelayFaultMs + 100);
      link_.PurgeRx();
    }
  }
}

// A false result is not the same as a failed reply. The refused write, the scan and the supply
// query return false, yet their answers came in time, giving Count 3 and Failed 0.
TEST_F(ReplyHistoryTest, AnswersThatSayNoAreOnTime) {
  box_->Faults().refuseWrites = true;
  EXPECT_FALSE(link_.WriteRegister(kAddress, 50, 1));
  box_->SetSupply(false);  // nothing answers the scan, the box ends it
  EXPECT_FALSE(link_.ScanBus());
  EXPECT_FALSE(link_.QueryPower());
  EXPECT_EQ(state_.Replies.Count(), 3u);
  EXPECT_EQ(state_.Replies.Failed(), 0u);
}

TEST_F(ReplyHistoryTest, TheSupplySwitchAndCommandsWithNoBoxOpenAreNotExchanges) {
  link_.PowerOn();  // the switch, then the query that follows it
  EXPECT_EQ(state_.Replies.Count(), 1u);
  state_.Replies.Clear();
  const FT_HANDLE handle = state_.FTHandle;
  // With the handle at 0 no command may leave a trace in the record. The handle is put back before
  // the check, so the box is open again when the test ends.
  state_.FTHandle = 0;
  for (const CommandCase& c : kCommandsThatAwaitAReply) {
    c.run(link_);
  }
  state_.FTHandle = handle;
  EXPECT_EQ(state_.Replies.Count(), 0u);
}

TEST_F(ReplyHistoryTest, OnlyTheLastTwentyExchangesCount) {
  // An empty record has no last reply, and that reads as not on time.
  EXPECT_FALSE(state_.Replies.LastOnTime());
  SpoilReplies(sim::ReplyFault::Drop);
  for (int i = 0; i < 5; ++i) {
    link_.ReadOutputs(kAddress);
  }
  EXPECT_FALSE(state_.Replies.LastOnTime());
  SpoilReplies(sim::ReplyFault::None);
  for (int i = 0; i < 15; ++i) {
    link_.ReadOutputs(kAddress);
  }
  EXPECT_EQ(state_.Replies.Count(), 20u);
  EXPECT_EQ(state_.Replies.Failed(), 5u);
  // 5 lost and 15 good replies fill the window of 20. Four more good ones push out the four oldest
  // losses, so Failed goes from 5 to 1, and the 25th exchange pushes out the last.
  for (int i = 0; i < 4; ++i) {
    link_.ReadOutputs(kAddress);
  }
  EXPECT_EQ(state_.Replies.Failed(), 1u);
  link_.ReadOutputs(kAddress);
  EXPECT_EQ(state_.Replies.Count(), 20u);
  EXPECT_EQ(state_.Replies.Failed(), 0u);
  EXPECT_TRUE(state_.Replies.LastOnTime());
  // The newest, also where the record has come round to its start.
  SpoilReplies(sim::ReplyFault::Drop);
  // 25 + 15 makes 40 exchanges, twice the window, so the newest entry is checked right where the
  // record wraps.
  for (int i = 0; i < 15; ++i) {
    link_.ReadOutputs(kAddress);
  }
  EXPECT_FALSE(state_.Replies.LastOnTime());
}

}  // namespace
}  // namespace orvexa::link
