// The bus address, the zero position and zeroing at the current position
// against the virtual box.
#include "ChipFixture.h"
#include "chip/AddressAndZero.h"

namespace orvexa::chip {
namespace {

using testing::ChipFixture;
using Wire = std::vector<std::string>;

// Zeroing and address changes go over link_ to a virtual chip, and the tests compare the commands
// sent, the register the chip holds and the copy in state_.RegMirror. A change first reads the
// register, replaces only its own bits and writes it back; a new zero position is then read again,
// a new address is not. Faults set on the box refuse writes or lose replies, to show where each
// sequence stops.
class AddressAndZeroTest : public ChipFixture {
 protected:
  // The magnet where the absolute position reads `position`.
  void MagnetAt(int position) {
    sim::MagnetState magnet;
    // Half a step more puts the magnet in the middle of a position, so rounding cannot tip it into
    // the next: 1234 becomes 1234.5 * 360 / 4096, about 108.5 degrees.
    magnet.angleDegrees = (position + 0.5) * 360.0 / 4096.0;
    chip_->SetMagnet(magnet);
  }
};

TEST_F(AddressAndZeroTest, FieldTextsOfTheConfigurationView) {
  EXPECT_EQ(AddressText(0xFF85), "5");
  EXPECT_EQ(AddressText(0x0000), "0");
  // Only the low twelve bits count: 0x4D2 is 1234, and the F above them is dropped.
  EXPECT_EQ(ZeroPositionText(0xF4D2), "1234");
  EXPECT_EQ(ZeroPositionText(0x0007), "7");
}

TEST_F(AddressAndZeroTest, ZeroingAtTheCurrentPositionWritesTheAbsolutePosition) {
  MagnetAt(1234);
  chip_->SetRegister(49, 0xA055);
  const ZeroResult result = ZeroAtCurrentPosition(link_);
  EXPECT_EQ(result, (ZeroResult{ZeroOutcome::Zeroed, "1234"}));
  // The outputs give the position, the first read of 49 the upper four bits: A from 0xA055 and
  // 0x4D2 make A4D2.
  EXPECT_EQ(Sent(), (Wire{"V", "R49", "W49=A4D2", "R49"}));
  EXPECT_EQ(chip_->StoredRegister(49), 0xA000 | 1234);  // bits 12 to 15 as read
  EXPECT_EQ(state_.RegMirror[49], 0xA000 | 1234);
  EXPECT_EQ(state_.RegMirror[33] & 0x0FFF, 1234);
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(AddressAndZeroTest, ZeroingWhenTheWriteIsRefusedReportsIt) {
  MagnetAt(1234);
  chip_->SetRegister(49, 0x1055);
  box_->Faults().refuseWrites = true;
  EXPECT_EQ(ZeroAtCurrentPosition(link_).outcome, ZeroOutcome::Refused);
  // No read back follows a refused write.
  EXPECT_EQ(Sent(), (Wire{"V", "R49", "W49=14D2"}));
  EXPECT_EQ(chip_->StoredRegister(49), 0x1055);
  EXPECT_EQ(kZeroChangeFailedText, "The zero position change was unsuccessful.");
}

TEST_F(AddressAndZeroTest, ZeroingWhenRegister49CannotBeReadWritesNothingAndReportsIt) {
  MagnetAt(1234);
  chip_->SetRegister(49, 0x1055);
  // A stale copy with other upper bits: falling back on it would send W49=F4D2.
  state_.RegMirror[49] = 0xF000;
  // Only register replies are lost, so the outputs still arrive and the read of 49 is the one that
  // fails; it is not tried again.
  DropRegisterReplies(1);
  EXPECT_EQ(ZeroAtCurrentPosition(link_).outcome, ZeroOutcome::Refused);
  EXPECT_EQ(Sent(), (Wire{"V", "R49"}));
  EXPECT_EQ(chip_->StoredRegister(49), 0x1055);
}

TEST_F(AddressAndZeroTest, ZeroingWhenTheOutputsCannotBeReadDoesNothing) {
  chip_->SetRegister(49, 0x1055);
  box_->Faults().replyFault = sim::ReplyFault::Drop;
  // Without the outputs there is no position to write, so register 49 is not even read.
  box_->Faults().replyFaultCommand = 'V';
  EXPECT_EQ(ZeroAtCurrentPosition(link_).outcome, ZeroOutcome::NoOutputs);
  EXPECT_EQ(Sent(), (Wire{"V"}));
  EXPECT_EQ(chip_->StoredRegister(49), 0x1055);
}

TEST_F(AddressAndZeroTest, ZeroingWithNoInterfaceOpenDoesNothing) {
  link_.CloseInterface();
  EXPECT_EQ(ZeroAtCurrentPosition(link_), (ZeroResult{ZeroOutcome::NoOutputs, ""}));
  EXPECT_TRUE(box_->CommandLog().empty());
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(AddressAndZeroTest, SettingTheZeroPositionKeepsTheUpperBitsAndReadsBack) {
  // All twelve low bits start set, so they must be cleared before 42 (0x2A) goes in; merely adding
  // its bits would leave 0x5FFF.
  chip_->SetRegister(49, 0x5FFF);
  ASSERT_TRUE(SetZeroPosition(link_, 42));
  EXPECT_EQ(Sent(), (Wire{"R49", "W49=502A", "R49"}));
  EXPECT_EQ(chip_->StoredRegister(49), 0x502A);
  EXPECT_EQ(state_.RegMirror[49], 0x502A);
}

TEST_F(AddressAndZeroTest, SettingTheAddressMovesTheChipAndChipAddressWithoutAReadBack) {
  chip_->SetRegister(48, 0xC385);  // bit 7 set, address 5
  ASSERT_TRUE(SetChipAddress(link_, 9));
  // Bit 7 and those above it survive: C385 becomes C389. The chip has already left address 5 by
  // then, so a read there would find nobody.
  EXPECT_EQ(Sent(), (Wire{"R48", "W48=C389"}));
  EXPECT_EQ(state_.ChipAddress, 9);
  EXPECT_EQ(state_.RegMirror[48], 0xC389);
  EXPECT_EQ(chip_->Address(), 9);
  // The chip answers at the new address at once.
  EXPECT_EQ(link_.ReadRegister(state_.ChipAddress, 48), std::optional<std::uint16_t>(0xC389));
}

TEST_F(AddressAndZeroTest, ARefusedAddressChangeKeepsChipAddress) {
  chip_->SetRegister(48, 0x0005);
  box_->Faults().refuseWrites = true;
  EXPECT_FALSE(SetChipAddress(link_, 9));
  EXPECT_EQ(state_.ChipAddress, kAddress);
  // The copy holds what was read before the write, not the refused 0x0009.
  EXPECT_EQ(state_.RegMirror[48], 0x0005);
  EXPECT_EQ(kAddressChangeFailedText, "The address change was unsuccessful.");
}

}  // namespace
}  // namespace orvexa::chip
