// The box's commands against the virtual box: the bytes on the wire, the
// reply windows and what each bad reply leaves behind.
#include <functional>

#include "LinkFixture.h"

namespace orvexa::link {

using testing::LinkFixture;

namespace {

using Bytes = std::vector<std::uint8_t>;

class ProtocolTest : public LinkFixture {};

struct RequestCase {
  const char* name;
  std::function<void(InterfaceLink&)> run;
  Bytes expected;
};

TEST_F(ProtocolTest, EachCommandSendsItsRequestBytes) {
  // The address is sent doubled, with the lowest bit set for a single register read: 127 gives
  // 0xFE to write and 0xFF to read, while read all and outputs send 5 as 10. Register values go
  // high byte first, so 0x1234 becomes 0x12, 0x34.
  const RequestCase cases[] = {
      {"write",
       [](InterfaceLink& l) { l.WriteRegister(127, 49, 0x1234); },
       {'Y', 0xFE, 49, 0x12, 0x34}},
      {"read", [](InterfaceLink& l) { l.ReadRegister(127, 48); }, {'Y', 0xFF, 48}},
      {"read all", [](InterfaceLink& l) { l.ReadAllRegisters(5); }, {'W', 10}},
      {"outputs", [](InterfaceLink& l) { l.ReadOutputs(5); }, {'V', 10}},
      {"scan", [](InterfaceLink& l) { l.ScanBus(); }, {'X'}},
      {"parameters", [](InterfaceLink& l) { l.SetInterfaceParameters(15, 0); }, {'Z', 2, 240}},
      {"power on", [](InterfaceLink& l) { l.PowerOn(); }, {'Z', 3, 255, 'Z', 4, 0}},
      {"power off", [](InterfaceLink& l) { l.PowerOff(); }, {'Z', 3, 0, 'Z', 4, 0}},
      {"query", [](InterfaceLink& l) { l.QueryPower(); }, {'Z', 4, 0}},
  };
  sim::VirtualBox& box = Connected();
  for (const auto& c : cases) {
    // Leaves each case with its own bytes only, free of those of the case before.
    box.ClearRecord();
    c.run(link_);
    EXPECT_EQ(box.SentBytes(), c.expected) << c.name;
    EXPECT_EQ(state_.TxCount, 0) << c.name;
  }
}

TEST_F(ProtocolTest, WithNoBoxOpenNothingIsSentOrShown) {
  // Plugged in but never connected, so a byte sent by mistake would show in its record.
  sim::VirtualBox& box = AddBoxWithChip("ORX001");
  state_.RegMirror.fill(0x5555);
  state_.FoundAddresses = {3};
  state_.ChipPowered = true;
  EXPECT_FALSE(link_.WriteRegister(5, 48, 1));
  EXPECT_FALSE(link_.ReadRegister(5, 48).has_value());
  EXPECT_FALSE(link_.ReadAllRegisters(5));
  EXPECT_FALSE(link_.ReadOutputs(5));
  EXPECT_FALSE(link_.ScanBus());
  // A scan forgets the earlier addresses even when it cannot run, so an old result is not taken
  // for a new one. RegMirror and ChipPowered, in contrast, keep their values.
  EXPECT_TRUE(state_.FoundAddresses.empty());
  link_.PowerOn();
  link_.PowerOff();
  EXPECT_TRUE(state_.ChipPowered);
  // 16 is out of range, yet no message appears: the missing box decides before the value does.
  EXPECT_FALSE(link_.SetInterfaceParameters(16, 0));
  EXPECT_FALSE(link_.QueryPower());
  EXPECT_TRUE(box.SentBytes().empty());
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(state_.RegMirror[48], 0x5555);
}

TEST_F(ProtocolTest, RegisterReadStoresTheValueAndAMissingReplyStoresNothing) {
  sim::VirtualBox& box = Connected();
  box.ChipAt(5)->SetRegister(51, 0xBEEF);
  EXPECT_EQ(link_.ReadRegister(5, 51), std::optional<std::uint16_t>(0xBEEF));
  EXPECT_EQ(state_.RegMirror[51], 0xBEEF);

  // A marker value, so that a half-received register written into the mirror would show.
  state_.RegMirror[49] = 0x1111;
  box.Faults().replyFault = sim::ReplyFault::Truncate;
  const std::uint32_t start = clock_.TickCount();
  EXPECT_FALSE(link_.ReadRegister(5, 49).has_value());
  EXPECT_EQ(state_.RegMirror[49], 0x1111);
  // The one byte that did arrive is not enough, so the read waits for the second until the
  // driver's time-out ends it.
  EXPECT_GE(clock_.TickCount() - start, 2000u);  // the driver's read time-out
}

TEST_F(ProtocolTest, RegisterWriteResults) {
  sim::VirtualBox& box = Connected();
  EXPECT_TRUE(link_.WriteRegister(5, 50, 0xA5A5));
  EXPECT_EQ(box.ChipAt(5)->StoredRegister(50), 0xA5A5);

  // A refusal is a clean answer: nothing is purged.
  box.Faults().refuseWrites = true;
  // Connecting may have purged already, so the checks below compare with this count instead of
  // with zero.
  const int purges = driver_.CallCount(sim::FtCall::Purge);
  EXPECT_FALSE(link_.WriteRegister(5, 50, 1));
  EXPECT_EQ(driver_.CallCount(sim::FtCall::Purge), purges);

  // Two bytes for one: both directions are purged.
  box.Faults().refuseWrites = false;
  box.Faults().replyFault = sim::ReplyFault::Pad;
  EXPECT_FALSE(link_.WriteRegister(5, 50, 2));
  EXPECT_EQ(driver_.CallCount(sim::FtCall::Purge), purges + 2);

  // No answer within 2000 ms.
  box.Faults().replyFault = sim::ReplyFault::Drop;
  const std::uint32_t start = clock_.TickCount();
  EXPECT_FALSE(link_.WriteRegister(5, 50, 3));
  // The window still includes 2000 ms, so the wait gives up at the first poll after it, at 2001.
  EXPECT_EQ(clock_.TickCount() - start, 2001u);
}

TEST_F(ProtocolTest, EepromWritesPauseBeforeWaiting) {
  sim::VirtualBox& box = Connected();
  box.SetReplyLatencyMs(1);
  std::uint32_t start = clock_.TickCount();
  // Registers 31 and 32 lie on either side of the limit: a write to 31 pauses for 20 ms before it
  // looks for the reply, a write to 32 does not. With a reply after 1 ms they take 20 ms and 1 ms.
  EXPECT_TRUE(link_.WriteRegister(5, 31, 7));
  EXPECT_EQ(clock_.TickCount() - start, 20u);  // the reply is already there after the pause

  start = clock_.TickCount();
  EXPECT_TRUE(link_.WriteRegister(5, 32, 7));
  EXPECT_EQ(clock_.TickCount() - start, 1u);
}

struct WindowCase {
  const char* name;
  // The longest delay at which the complete reply is still accepted.
  std::uint32_t windowMs;
  std::function<bool(InterfaceLink&)> run;
};

// A reply complete exactly at the end of the window is taken; one that is
// still missing after the poll that follows the window's end is not.
TEST_F(ProtocolTest, ReplyWindowsIncludeTheirLimit) {
  const WindowCase cases[] = {
      {"outputs", 20, [](InterfaceLink& l) { return l.ReadOutputs(5); }},
      {"query", 20, [](InterfaceLink& l) { return l.QueryPower(); }},
      {"parameters", 20, [](InterfaceLink& l) { return l.SetInterfaceParameters(15, 0); }},
      {"write", 2000, [](InterfaceLink& l) { return l.WriteRegister(5, 50, 1); }},
      {"read all", 4000, [](InterfaceLink& l) { return l.ReadAllRegisters(5); }},
  };
  sim::VirtualBox& box = Connected();
  for (const auto& c : cases) {
    box.SetReplyLatencyMs(c.windowMs);
    EXPECT_TRUE(c.run(link_)) << c.name << " at the limit";
    // One millisecond more would not do, as the poll just after the window could still find the
    // reply. For a window of 20 ms, 20 is accepted and 22 is refused.
    box.SetReplyLatencyMs(c.windowMs + 2);
    EXPECT_FALSE(c.run(link_)) << c.name << " past the limit";
    box.SetReplyLatencyMs(1);
    link_.PurgeRx();  // the late reply must not answer the next case
    // Longer than the longest delay used here, 4002 ms, so a late reply has arrived by the time of
    // the second purge.
    clock_.Sleep(5000);
    link_.PurgeRx();
  }
}

TEST_F(ProtocolTest, ReadAllFillsTheMirrorOnlyFromACompleteReply) {
  sim::VirtualBox& box = Connected();
  sim::VirtualChip& chip = *box.ChipAt(5);
  for (std::size_t reg = 0; reg < 56; ++reg) {
    // Each register holds a value that tells which one it is: register 50 is 0x32 and gets 0x3207,
    // so a shifted or swapped reply would be noticed.
    chip.SetRegister(reg, static_cast<std::uint16_t>(0x0100 * reg + 7));
  }
  chip.SetRegister(48, 5);  // keep the chip's address

  EXPECT_TRUE(link_.ReadAllRegisters(5));
  EXPECT_EQ(state_.RegMirror[50], 0x3207);
  EXPECT_EQ(state_.RegMirror[48], 5);

  // One byte too many, one too few or none: the extra byte could as well be
  // noise ahead of the registers, so nothing is taken and the rest purged.
  const auto before = state_.RegMirror;
  // Changed after the copy was taken; without this a wrongly accepted reply would carry the same
  // values and pass unnoticed.
  chip.SetRegister(50, 0x5555);
  for (const sim::ReplyFault fault :
       {sim::ReplyFault::Pad, sim::ReplyFault::Truncate, sim::ReplyFault::Drop}) {
    box.Faults().replyFault = fault;
    box.Faults().replyFaultCount = 1;
    EXPECT_FALSE(link_.ReadAllRegisters(5));
    EXPECT_EQ(state_.RegMirror, before);
    // RxQueueCount holds the result of the last poll, so it has to be refreshed before it can tell
    // whether the queue is empty.
    link_.PollRxQueue();
    EXPECT_EQ(state_.RxQueueCount, 0u);
  }
}

TEST_F(ProtocolTest, OutputsNeedExactlyEightBytes) {
  sim::VirtualBox& box = Connected();
  EXPECT_TRUE(link_.ReadOutputs(5));
  const auto before = state_.RegMirror;
  // Nine bytes, seven bytes and none, in place of the eight that are asked for.
  for (const sim::ReplyFault fault :
       {sim::ReplyFault::Pad, sim::ReplyFault::Truncate, sim::ReplyFault::Drop}) {
    box.Faults().replyFault = fault;
    box.Faults().replyFaultCount = 1;
    EXPECT_FALSE(link_.ReadOutputs(5));
    EXPECT_EQ(state_.RegMirror, before);
    link_.PollRxQueue();
    EXPECT_EQ(state_.RxQueueCount, 0u);
    clock_.Sleep(100);
    link_.PurgeRx();
  }
}

TEST_F(ProtocolTest, ScanBusCollectsAddressesUntilTheEndByte) {
  sim::VirtualBox& box = Connected(17);
  box.AddChip(5);
  EXPECT_TRUE(link_.ScanBus());
  // The chip at 17 was there first, yet 5 leads: the addresses arrive in ascending order, not in
  // the order the chips were added.
  EXPECT_EQ(state_.FoundAddresses, (Bytes{5, 17}));

  // Only the end byte: no chip answered.
  box.SetSupply(false);
  // The box did answer, and correctly, but a scan that finds no chip counts as failed. The two
  // addresses from the scan before must be gone as well.
  EXPECT_FALSE(link_.ScanBus());
  EXPECT_TRUE(state_.FoundAddresses.empty());

  // Nothing at all: gives up after a second.
  box.SetSupply(true);
  box.Faults().replyFault = sim::ReplyFault::Drop;
  const std::uint32_t start = clock_.TickCount();
  EXPECT_FALSE(link_.ScanBus());
  // The window of 1000 ms is included, so the scan gives up at the next poll, at 1001.
  EXPECT_EQ(clock_.TickCount() - start, 1001u);
  EXPECT_TRUE(state_.FoundAddresses.empty());
}

TEST_F(ProtocolTest, InterfaceParametersAreCheckedAndEchoed) {
  sim::VirtualBox& box = Connected();
  // Each of the two values may be at most 15, and each is tested on its own with the other one
  // valid.
  EXPECT_FALSE(link_.SetInterfaceParameters(16, 0));
  EXPECT_FALSE(link_.SetInterfaceParameters(0, 16));
  EXPECT_EQ(dialogs_.messages, (std::vector<platform::UserMessage>{
                                   {platform::MessageIcon::Error, "", "Parameters are not OK"},
                                   {platform::MessageIcon::Error, "", "Parameters are not OK"}}));
  // The check comes before sending, so a refused value never reaches the box.
  EXPECT_TRUE(box.SentBytes().empty());
  EXPECT_TRUE(link_.SetInterfaceParameters(15, 0));
  // The box repeats the parameters in its reply; an echo that differs makes the command fail even
  // though its length is right.
  box.Faults().replyFault = sim::ReplyFault::Garble;
  box.Faults().replyFaultCount = 1;
  EXPECT_FALSE(link_.SetInterfaceParameters(15, 0));
}

TEST_F(ProtocolTest, PowerQueryDropsStaleBytesFirst) {
  sim::VirtualBox& box = Connected();
  // Waiting zero bytes could pass for an answer to the query, which must come from the box after
  // the request.
  box.InjectStaleBytes({0, 0});
  EXPECT_TRUE(link_.QueryPower());
  EXPECT_EQ(box.SentBytes(), (Bytes{'Z', 4, 0}));

  link_.PowerOff();
  // PowerOff() and PowerOn() both end with the supply query, so ChipPowered follows what the box
  // answers and not merely what was asked for.
  EXPECT_FALSE(state_.ChipPowered);
  EXPECT_FALSE(box.SupplyOn());
  link_.PowerOn();
  EXPECT_TRUE(state_.ChipPowered);
  EXPECT_TRUE(box.SupplyOn());
}

// A write cut short must not leave half a command to prefix the next one.
TEST_F(ProtocolTest, AShortWriteIsPurgedAndTheCommandFails) {
  sim::VirtualBox& box = Connected();
  // Two of the five bytes of a register write get through.
  box.Faults().shortWriteLimit = 2;
  EXPECT_FALSE(link_.WriteRegister(5, 50, 0x1234));
  // The three unsent bytes are dropped and the count is back at zero, so the next command starts
  // at the front of the buffer.
  EXPECT_EQ(state_.TxCount, 0);
  box.Faults().shortWriteLimit = -1;
  clock_.Sleep(50);  // the box drops a command that stays incomplete
  // Clears what was recorded of the cut-off command, so that the last check sees the repeated one
  // alone.
  box.ClearRecord();
  EXPECT_TRUE(link_.WriteRegister(5, 50, 0x1234));
  EXPECT_EQ(box.SentBytes(), (Bytes{'Y', 10, 50, 0x12, 0x34}));
}

TEST_F(ProtocolTest, AReadFailureIsReportedWithTheCallName) {
  sim::VirtualBox& box = Connected();
  box.ChipAt(5)->SetRegister(50, 0x0102);
  // The reply itself is in order; it is the driver's read call that fails, which is why a message
  // appears here and not for a reply that is merely missing.
  driver_.ForceStatus(sim::FtCall::Read, FT_IO_ERROR);
  EXPECT_FALSE(link_.ReadRegister(5, 50).has_value());
  EXPECT_EQ(dialogs_.Texts(), std::vector<std::string>{"FT_Read - General IO error..."});
}

}  // namespace
}  // namespace orvexa::link
