// The power-down suspension for its three callers, against the
// virtual box.
#include "ChipFixture.h"
#include "chip/PowerDownSuspension.h"

namespace orvexa::chip {
namespace {

using testing::ChipFixture;
using Wire = std::vector<std::string>;
using Style = PowerDownSuspension::Style;

// Checks that power-down, bit 9 of register 48 (0x0200), is switched off before an operation and
// on again afterwards. Suspend clears the bit if it is set, Resume puts it back, and Suspended
// tells whether there is something to put back. ReadFirstWriteOnce takes the bit from the chip and
// sends each write once, whatever the answer. Programming takes it from the mirror, repeats a
// failed write up to kMaxWriteAttempts times and on resuming also writes register 0. Sent() pins
// the exact order of the commands.
class PowerDownSuspensionTest : public ChipFixture {};

// ReloadConfiguration and EEPROM reading.

TEST_F(PowerDownSuspensionTest, ReloadWritesRegister48TwiceAroundASuccessfulOperation) {
  chip_->SetRegister(48, 0x0205);
  // Bit 9 is clear in this value, so a decision made from the mirror would skip the suspension.
  state_.RegMirror[48] = 0x0005;  // stale: register 48 is read first
  PowerDownSuspension suspension(link_, Style::ReadFirstWriteOnce);
  EXPECT_TRUE(suspension.Suspend());
  EXPECT_TRUE(suspension.Suspended());
  EXPECT_EQ(chip_->StoredRegister(48), 0x0005);
  ASSERT_TRUE(link_.ReadAllRegisters(kAddress));
  EXPECT_TRUE(suspension.Resume());
  EXPECT_FALSE(suspension.Suspended());
  EXPECT_EQ(Sent(), (Wire{"R48", "W48=0005", "A", "W48=0205"}));
  EXPECT_EQ(chip_->StoredRegister(48), 0x0205);
  EXPECT_EQ(state_.RegMirror[48], 0x0205);
}

TEST_F(PowerDownSuspensionTest, ReloadWithPowerDownOffWritesNothing) {
  chip_->SetRegister(48, 0x0005);
  state_.RegMirror[48] = 0x0205;  // stale: the chip's bit counts
  PowerDownSuspension suspension(link_, Style::ReadFirstWriteOnce);
  // True means that the operation may go on, not that something was suspended; Suspended() answers
  // that.
  EXPECT_TRUE(suspension.Suspend());
  EXPECT_FALSE(suspension.Suspended());
  EXPECT_TRUE(suspension.Resume());
  EXPECT_EQ(Sent(), (Wire{"R48"}));
}

TEST_F(PowerDownSuspensionTest, AfterAFailedOperationPowerDownStaysSuspended) {
  chip_->SetRegister(48, 0x0205);
  PowerDownSuspension suspension(link_, Style::ReadFirstWriteOnce);
  suspension.Suspend();
  // Without supply the read that follows fails. The commands then end with "A": Resume has to be
  // called for power-down to return.
  box_->SetSupply(false);
  EXPECT_FALSE(link_.ReadAllRegisters(kAddress));  // the caller does not resume then
  EXPECT_TRUE(suspension.Suspended());
  EXPECT_EQ(chip_->StoredRegister(48), 0x0005);
  EXPECT_EQ(Sent(), (Wire{"R48", "W48=0005", "A"}));
}

TEST_F(PowerDownSuspensionTest, ReloadWritesOnceAndDoesNotLookAtTheAnswer) {
  chip_->SetRegister(48, 0x0205);
  box_->Faults().refuseWrites = true;
  PowerDownSuspension suspension(link_, Style::ReadFirstWriteOnce);
  // Both writes are refused, so the chip holds 0x0205 throughout. Suspended() here tells what was
  // sent, not what the chip took.
  EXPECT_TRUE(suspension.Suspend());
  EXPECT_TRUE(suspension.Suspended());
  EXPECT_TRUE(suspension.Resume());
  EXPECT_EQ(Sent(), (Wire{"R48", "W48=0005", "W48=0205"}));
}

TEST_F(PowerDownSuspensionTest, ReloadWritesNothingWhenRegister48CannotBeRead) {
  chip_->SetRegister(48, 0x0205);
  // Bit 9 is set here too. Acting on this value would write 0x0001 and move the chip from address
  // 5 to 1.
  state_.RegMirror[48] = 0x0201;  // a stale value must not reach the chip
  DropRegisterReplies(1);
  PowerDownSuspension suspension(link_, Style::ReadFirstWriteOnce);
  EXPECT_TRUE(suspension.Suspend());
  EXPECT_FALSE(suspension.Suspended());
  EXPECT_EQ(Sent(), (Wire{"R48"}));
  EXPECT_EQ(chip_->StoredRegister(48), 0x0205);
}

TEST_F(PowerDownSuspensionTest, EepromReadingResumesAtTheAddressItMovedTo) {
  chip_->SetRegister(48, 0x0205);
  PowerDownSuspension suspension(link_, Style::ReadFirstWriteOnce);
  suspension.Suspend();
  chip_->SetRegister(48, 0x0009);  // as if the stored configuration moved the chip
  // The chip now answers at 9, so the address has to change before the registers are read.
  state_.ChipAddress = 9;
  ASSERT_TRUE(link_.ReadAllRegisters(state_.ChipAddress));
  box_->ClearRecord();
  // The bit is added to the mirror that was just refreshed: 0x0009 | 0x0200 is 0x0209. Sending the
  // earlier 0x0205 would move the chip back to address 5.
  suspension.Resume();
  EXPECT_EQ(Sent(), (Wire{"W48=0209"}));
  // The second request byte is the bus address shifted left by one, with the low bit clear for a
  // write: 18 for address 9.
  EXPECT_EQ(box_->CommandLog().front().request[1], 9 * 2);
}

// EEPROM programming.

TEST_F(PowerDownSuspensionTest, ProgrammingTestsTheMirrorWithoutReading) {
  // The chip's own bit is already clear, so the write that follows can come from the mirror alone.
  chip_->SetRegister(48, 0x0005);
  state_.RegMirror[48] = 0x0205;
  PowerDownSuspension suspension(link_, Style::Programming);
  EXPECT_TRUE(suspension.Suspend());
  EXPECT_TRUE(suspension.Suspended());
  EXPECT_EQ(Sent(), (Wire{"W48=0005"}));
  EXPECT_EQ(state_.RegMirror[48], 0x0005);
}

TEST_F(PowerDownSuspensionTest, ProgrammingWithPowerDownOffWritesNothing) {
  chip_->SetRegister(48, 0x0205);
  // The chip has power-down on, but the mirror says off and nothing is sent. This style therefore
  // needs a current mirror before Suspend.
  state_.RegMirror[48] = 0x0005;
  PowerDownSuspension suspension(link_, Style::Programming);
  EXPECT_TRUE(suspension.Suspend());
  EXPECT_FALSE(suspension.Suspended());
  EXPECT_TRUE(suspension.Resume());
  EXPECT_TRUE(box_->CommandLog().empty());
}

TEST_F(PowerDownSuspensionTest, ProgrammingRepeatsAWriteUntilItIsAcknowledged) {
  chip_->SetRegister(48, 0x0205);
  state_.RegMirror[48] = 0x0205;
  // Three answers are lost and the fourth arrives, hence four equal writes. Wire(4, text) with
  // parentheses means four copies of the text.
  DropRegisterReplies(3);
  PowerDownSuspension suspension(link_, Style::Programming);
  EXPECT_TRUE(suspension.Suspend());
  EXPECT_TRUE(suspension.Suspended());
  EXPECT_EQ(Sent(), Wire(4, "W48=0005"));
}

TEST_F(PowerDownSuspensionTest, ProgrammingGivesUpSuspendingAfterTenRefusals) {
  chip_->SetRegister(48, 0x0205);
  state_.RegMirror[48] = 0x0205;
  box_->Faults().refuseWrites = true;
  PowerDownSuspension suspension(link_, Style::Programming);
  EXPECT_FALSE(suspension.Suspend());
  EXPECT_FALSE(suspension.Suspended());
  EXPECT_EQ(Sent(), Wire(PowerDownSuspension::kMaxWriteAttempts, "W48=0005"));
  // The value without the bit goes into the mirror after an acknowledged write, so a failed
  // suspension leaves bit 9 set there.
  EXPECT_EQ(state_.RegMirror[48], 0x0205);  // as the chip still has it
  EXPECT_EQ(PowerDownSuspension::kMaxWriteAttempts, 10);
}

TEST_F(PowerDownSuspensionTest, ProgrammingResumesAndStoresTheBitInTheEeprom) {
  chip_->SetRegister(48, 0x0205);
  state_.RegMirror[48] = 0x0205;
  PowerDownSuspension suspension(link_, Style::Programming);
  ASSERT_TRUE(suspension.Suspend());
  box_->ClearRecord();
  EXPECT_TRUE(suspension.Resume());
  EXPECT_FALSE(suspension.Suspended());
  // Register 0 is written first and read back while register 48 still holds 0x0005. Power-down
  // comes on with the last write, after the EEPROM part is done.
  EXPECT_EQ(Sent(), (Wire{"W0=0205", "W48=0005", "R0", "W48=0205"}));
  EXPECT_EQ(chip_->StoredRegister(0), 0x0205);
  EXPECT_EQ(chip_->StoredRegister(48), 0x0205);
  EXPECT_EQ(state_.RegMirror[0], 0x0205);
  EXPECT_EQ(state_.RegMirror[48], 0x0205);
}

TEST_F(PowerDownSuspensionTest, ProgrammingGivesUpResumingAfterTenRefusals) {
  chip_->SetRegister(48, 0x0205);
  state_.RegMirror[48] = 0x0205;
  PowerDownSuspension suspension(link_, Style::Programming);
  ASSERT_TRUE(suspension.Suspend());
  box_->ClearRecord();
  // The refusal hits W0, the first step of resuming. Register 48 is not touched after that, and
  // Suspended() stays true to show that power-down is still off.
  box_->Faults().refuseEepromWrites = true;
  EXPECT_FALSE(suspension.Resume());
  EXPECT_TRUE(suspension.Suspended());
  EXPECT_EQ(Sent(), Wire(PowerDownSuspension::kMaxWriteAttempts, "W0=0205"));
  EXPECT_EQ(chip_->StoredRegister(48), 0x0005);
}

TEST_F(PowerDownSuspensionTest, ProgrammingGivesUpWhenTheInterfaceIsGone) {
  // The bit must be set here; with it clear, Suspend would return true without needing the
  // interface.
  state_.RegMirror[48] = 0x0205;
  link_.CloseInterface();
  PowerDownSuspension suspension(link_, Style::Programming);
  EXPECT_FALSE(suspension.Suspend());  // ends at once, not after a wait for ever
  EXPECT_TRUE(box_->CommandLog().empty());
}

}  // namespace
}  // namespace orvexa::chip
