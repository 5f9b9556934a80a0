// The read-modify-write of one field and the handlers' steps
// against the virtual box.
#include <vector>

#include "ChipFixture.h"
#include "chip/ConfigFields.h"
#include "chip/FieldEditing.h"

namespace orvexa::chip {
namespace {

using testing::ChipFixture;
using Wire = std::vector<std::string>;

// Checks how one configuration field is changed inside a 16-bit register that it shares with other
// bits. The chip's value is read, the masked bits are replaced, the result is written and, unless
// StoreWritten is given, read back. WriteFieldItem does this for a field and an item number,
// ReadModifyWrite for a bare register, mask and value. A typical test seeds the chip, often with a
// different value in state_.RegMirror, and compares the commands sent, the chip's register and the
// mirror. StepsBeforeWrite stands apart: it changes derived values in the state and sends nothing.
class FieldEditingTest : public ChipFixture {};

TEST_F(FieldEditingTest, EveryItemOfEveryFieldIsWrittenIntoTheChipsCurrentValue) {
  // All zeros shows that the item's bits are set; all ones shows that old bits inside the mask are
  // cleared and the rest stay. For register 48 the seeds become 0x0005 and 0xFF85, since the chip
  // would otherwise stop answering at kAddress.
  for (const std::uint16_t background : {std::uint16_t{0x0000}, std::uint16_t{0xFFFF}}) {
    for (const FieldDef& def : kConfigFields) {
      for (int item = 0; item < def.itemCount; ++item) {
        // Register 48 keeps the chip's address in bits 0 to 6.
        const auto before = static_cast<std::uint16_t>(
            def.reg == 48 ? (background & ~0x007F) | kAddress : background);
        chip_->SetRegister(def.reg, before);
        state_.RegMirror[def.reg] = 0x5A5A;  // stale: the chip's value counts

        ASSERT_TRUE(WriteFieldItem(link_, def.field, item)) << def.controlName << " " << item;
        const auto expected =
            static_cast<std::uint16_t>((before & ~def.mask) | EncodeItem(def, item));
        EXPECT_EQ(chip_->StoredRegister(def.reg), expected) << def.controlName << " " << item;
        EXPECT_EQ(state_.RegMirror[def.reg], expected) << def.controlName << " " << item;
        // Decoding must lead back to the same item, so two items of one field cannot share a bit
        // pattern.
        EXPECT_EQ(DecodeItem(def, state_.RegMirror[def.reg]), item);
      }
    }
  }
}

TEST_F(FieldEditingTest, ReadModifyWriteReadsWritesAndReadsBack) {
  chip_->SetRegister(51, 0x0600);  // bits 9 and 10 that no control shows
  ASSERT_TRUE(WriteFieldItem(link_, ConfigField::SSI, 2));
  // The item adds 0x1800 to the 0x0600 already there, which gives 0x1E00. The second R51 is the
  // read-back.
  EXPECT_EQ(Sent(), (Wire{"R51", "W51=1E00", "R51"}));
  EXPECT_EQ(chip_->StoredRegister(51), 0x1E00);
}

// Item 0 sets the bit and item 1 clears it, so the item number cannot serve as the bit's value.
TEST_F(FieldEditingTest, Reg35ItemsSetAndClearBit8) {
  chip_->SetRegister(48, 0xF285);
  ASSERT_TRUE(WriteFieldItem(link_, ConfigField::REG35, 0));  // "3.3 V"
  EXPECT_EQ(chip_->StoredRegister(48), 0xF385);
  ASSERT_TRUE(WriteFieldItem(link_, ConfigField::REG35, 1));  // "3 V"
  EXPECT_EQ(chip_->StoredRegister(48), 0xF285);
}

TEST_F(FieldEditingTest, ASignChangeKeepsTheZeroPositionTheChipHoldsNow) {
  chip_->SetRegister(49, 0x0123);
  // A write built from this mirror value would be 0x1456 and would move the zero position.
  state_.RegMirror[49] = 0x0456;
  ASSERT_TRUE(WriteFieldItem(link_, ConfigField::SIGN, 1));
  EXPECT_EQ(chip_->StoredRegister(49), 0x1123);
}

TEST_F(FieldEditingTest, ARefusedWriteReportsFalseAndTheMirrorKeepsTheValueRead) {
  chip_->SetRegister(51, 0x0003);
  box_->Faults().refuseWrites = true;
  EXPECT_FALSE(WriteFieldItem(link_, ConfigField::ACC, 5));
  // A refused write gets no read-back. The mirror took 0x0003 from the first read and must not
  // take 0x0005, because the chip did not.
  EXPECT_EQ(Sent(), (Wire{"R51", "W51=0005"}));
  EXPECT_EQ(chip_->StoredRegister(51), 0x0003);
  EXPECT_EQ(state_.RegMirror[51], 0x0003);
}

TEST_F(FieldEditingTest, AFailedReadWritesNothing) {
  chip_->SetRegister(48, 0x0205);
  state_.RegMirror[48] = 0xFFFF;
  // The dropped reply is the one to R48. Without a current value there is nothing to merge the
  // field into, so the call ends before the write.
  DropRegisterReplies(1);
  EXPECT_FALSE(WriteFieldItem(link_, ConfigField::PDint, 1));
  EXPECT_EQ(Sent(), (Wire{"R48"}));
  EXPECT_EQ(chip_->StoredRegister(48), 0x0205);
  EXPECT_EQ(state_.RegMirror[48], 0xFFFF);
}

TEST_F(FieldEditingTest, WithNoInterfaceOpenNothingIsWritten) {
  link_.CloseInterface();
  EXPECT_FALSE(WriteFieldItem(link_, ConfigField::DAC, 3));
  EXPECT_TRUE(box_->CommandLog().empty());
}

TEST_F(FieldEditingTest, AFailedReadBackLeavesTheValueWrittenInTheMirror) {
  // A write that moves the chip to address 9: the read-back at address 5
  // gets no answer.
  chip_->SetRegister(48, 0x0205);
  // The result depends on the write's answer and not on the read-back. (0x0205 & ~0x007F) | 9
  // gives 0x0209.
  ASSERT_TRUE(ReadModifyWrite(link_, 48, 0x007F, 9));
  EXPECT_EQ(Sent(), (Wire{"R48", "W48=0209", "R48"}));
  EXPECT_EQ(chip_->StoredRegister(48), 0x0209);
  EXPECT_EQ(state_.RegMirror[48], 0x0209);
}

TEST_F(FieldEditingTest, StoreWrittenPutsTheValueIntoTheMirrorWithoutAReadBack) {
  chip_->SetRegister(49, 0x3001);
  // The bits above the mask survive: 0x3001 keeps 0x3000 and takes 0x0ABC.
  ASSERT_TRUE(ReadModifyWrite(link_, 49, 0x0FFF, 0x0ABC, AfterWrite::StoreWritten));
  EXPECT_EQ(Sent(), (Wire{"R49", "W49=3ABC"}));
  EXPECT_EQ(state_.RegMirror[49], 0x3ABC);
}

TEST_F(FieldEditingTest, BitsBeyondTheMaskAreNotWritten) {
  chip_->SetRegister(51, 0x0000);
  ASSERT_TRUE(ReadModifyWrite(link_, 51, 0x0038, 0xFFFF));
  EXPECT_EQ(chip_->StoredRegister(51), 0x0038);
}

TEST_F(FieldEditingTest, StepsBeforeWriteSetTheDerivedValuesAndTellTheEnabledStates) {
  // Counts and bits change together, as counts equal 2 to the power of bits: item 2 gives 1024 and
  // 10, item 4 gives 256 and 8.
  EXPECT_TRUE(StepsBeforeWrite(state_, ConfigField::ACC, 2).empty());
  EXPECT_EQ(state_.ResolutionCounts, 1024);
  EXPECT_EQ(state_.ResolutionBits, 10);

  EXPECT_TRUE(StepsBeforeWrite(state_, ConfigField::STH, 7).empty());
  EXPECT_EQ(state_.TachoFullScale, 16.0);

  EXPECT_EQ(StepsBeforeWrite(state_, ConfigField::PDEE, 1),
            (std::vector<ControlEnable>{{"RgPDTR", true}}));
  EXPECT_EQ(StepsBeforeWrite(state_, ConfigField::BufSel, 1),
            (std::vector<ControlEnable>{{"RgUVW", false}}));
  EXPECT_EQ(StepsBeforeWrite(state_, ConfigField::DACT, 1),
            (std::vector<ControlEnable>{{"RgDAC", false}, {"RgSTH", true}}));
  EXPECT_TRUE(box_->CommandLog().empty());  // no chip access
}

TEST_F(FieldEditingTest, ARefusedResolutionChangeKeepsTheNewDerivedValues) {
  chip_->SetRegister(51, 0x0000);
  box_->Faults().refuseWrites = true;
  // These steps run before the write and are not rolled back when it fails, so the state says 256
  // counts while register 51 still holds 0.
  StepsBeforeWrite(state_, ConfigField::ACC, 4);
  EXPECT_FALSE(WriteFieldItem(link_, ConfigField::ACC, 4));
  EXPECT_EQ(state_.ResolutionCounts, 256);
  EXPECT_EQ(state_.ResolutionBits, 8);
  EXPECT_EQ(chip_->StoredRegister(51), 0x0000);
}

}  // namespace
}  // namespace orvexa::chip
