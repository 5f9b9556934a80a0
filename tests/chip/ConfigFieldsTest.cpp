// The configuration field table: its rows, the encoding between
// items and field bits both ways, the failure messages and the rules that
// enable dependent controls.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "chip/ConfigFields.h"
#include "chip/FieldItems.h"

namespace orvexa::chip {
namespace {

// Compares the field table and the functions around it with expected values written out by hand:
// first the rows and their masks, then the encoding between items and register bits, then the
// texts and the enabling rules. Field and FieldByControl must lead to the same table row, and that
// row is what EncodeItem, DecodeItem and FailureMessage work from. EncodingCases is shared by the
// encoding and the decoding test, so one list pins both directions. The tests use constant data
// and no chip, so their order does not matter.
struct RowCase {
  ConfigField field;
  int reg;
  std::uint16_t mask;
  const char* messageName;
  const char* controlName;
  int itemCount;
};

TEST(ConfigFieldsTest, TheTableHoldsTheFifteenFields) {
  const RowCase cases[] = {
      {ConfigField::REG35, 48, 0x0100, "REG35", "RgREG35", 2},
      {ConfigField::PDEE, 48, 0x0200, "PDEE", "RgPdee", 2},
      {ConfigField::PDTR, 48, 0x0C00, "PDTR", "RgPDTR", 4},
      {ConfigField::AGCdis, 48, 0x4000, "AGCdis", "RgAGCDis", 2},
      {ConfigField::PDint, 48, 0x8000, "PDint", "RgPDint", 2},
      {ConfigField::SIGN, 49, 0x1000, "SIGN", "RgSign", 2},
      {ConfigField::MONAGC, 49, 0x2000, "MONAGC", "RgMONAGC", 2},
      {ConfigField::BufSel, 49, 0x4000, "BufSel", "RgBufSel", 2},
      {ConfigField::ABRiDis, 49, 0x8000, "ABRiDis", "RgABRiDis", 2},
      {ConfigField::ACC, 51, 0x0007, "Reslution", "RgACC", 8},
      {ConfigField::UVW, 51, 0x0038, "UVW", "RgUVW", 8},
      {ConfigField::STH, 51, 0x01C0, "STH", "RgSTH", 8},
      {ConfigField::SSI, 51, 0x1800, "SSI mode", "RgSSI", 3},
      {ConfigField::DAC, 51, 0x6000, "DAC", "RgDAC", 4},
      {ConfigField::DACT, 51, 0x8000, "DACT", "RgDACT", 2},
  };
  // The loop below visits just the cases listed here, so a row added to the table without a case
  // would pass unseen if the sizes were not compared first.
  ASSERT_EQ(std::size(cases), kConfigFields.size());
  for (const RowCase& c : cases) {
    const FieldDef& def = Field(c.field);
    EXPECT_EQ(def.field, c.field) << c.controlName;
    EXPECT_EQ(def.reg, c.reg) << c.controlName;
    EXPECT_EQ(def.mask, c.mask) << c.controlName;
    EXPECT_EQ(def.messageName, c.messageName) << c.controlName;
    EXPECT_EQ(def.controlName, c.controlName) << c.controlName;
    EXPECT_EQ(def.itemCount, c.itemCount) << c.controlName;
    // This compares addresses, not contents: the lookup by control name has to return the row that
    // Field refers to, and an equal copy would fail.
    EXPECT_EQ(FieldByControl(c.controlName), &def) << c.controlName;
  }
  EXPECT_EQ(FieldByControl("RgNone"), nullptr);
}

TEST(ConfigFieldsTest, NoTwoFieldsOfARegisterOverlapAndTheUnshownBitsStayOutside) {
  // Bits the controls do not show: register 48 bits 0 to 7, 12, 13; register
  // 49 bits 0 to 11; register 51 bits 9, 10.
  const std::uint16_t unshown48 = 0x30FF, unshown49 = 0x0FFF, unshown51 = 0x0600;
  std::uint16_t used48 = 0, used49 = 0, used51 = 0;
  for (const FieldDef& def : kConfigFields) {
    // A register other than 48 and 49 is counted as 51, so a field in a further register needs its
    // own accumulator here.
    std::uint16_t& used = def.reg == 48 ? used48 : def.reg == 49 ? used49 : used51;
    // The mask is tested against the bits gathered from earlier rows before it is added to them.
    // Tested after the addition, each row would collide with itself.
    EXPECT_EQ(used & def.mask, 0) << def.controlName;
    used |= def.mask;
  }
  // The fields must fill exactly what the unshown bits leave: for register 48, 0x0100, 0x0200,
  // 0x0C00, 0x4000 and 0x8000 join to 0xCF00, the complement of 0x30FF. The cast is needed because
  // ~ works on int and would give a negative number that no 16-bit value equals.
  EXPECT_EQ(used48, static_cast<std::uint16_t>(~unshown48));
  EXPECT_EQ(used49, static_cast<std::uint16_t>(~unshown49));
  EXPECT_EQ(used51, static_cast<std::uint16_t>(~unshown51));
}

struct EncodingCase {
  ConfigField field;
  // The bits stand at their place in the register, not shifted down: item 2 of PDTR is 0x0800, not
  // 2. There must be one entry for each item of the control, since the tests index this list up to
  // itemCount.
  std::vector<std::uint16_t> bitsPerItem;  // index: item
};

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<EncodingCase>& EncodingCases() {
  static const std::vector<EncodingCase> cases = {
      {ConfigField::REG35, {0x0100, 0x0000}},  // the set bit is item 0 "3.3 V"
      {ConfigField::PDEE, {0x0000, 0x0200}},
      {ConfigField::PDTR, {0x0000, 0x0400, 0x0800, 0x0C00}},
      {ConfigField::AGCdis, {0x0000, 0x4000}},
      {ConfigField::PDint, {0x0000, 0x8000}},
      {ConfigField::SIGN, {0x0000, 0x1000}},
      {ConfigField::MONAGC, {0x0000, 0x2000}},
      {ConfigField::BufSel, {0x0000, 0x4000}},
      {ConfigField::ABRiDis, {0x0000, 0x8000}},
      {ConfigField::ACC, {0, 1, 2, 3, 4, 5, 6, 7}},
      {ConfigField::UVW, {0, 8, 16, 24, 32, 40, 48, 56}},
      {ConfigField::STH, {0, 64, 128, 192, 256, 320, 384, 448}},
      {ConfigField::SSI, {0x0000, 0x0800, 0x1800}},  // codes 00, 01, 11
      {ConfigField::DAC, {0x0000, 0x2000, 0x4000, 0x6000}},
      {ConfigField::DACT, {0x0000, 0x8000}},
  };
  return cases;
}

TEST(ConfigFieldsTest, EveryItemEncodesToItsFieldBits) {
  ASSERT_EQ(EncodingCases().size(), kConfigFields.size());
  for (const EncodingCase& c : EncodingCases()) {
    const FieldDef& def = Field(c.field);
    // ASSERT rather than EXPECT, because the loop below would read past the end of a list that is
    // too short.
    ASSERT_EQ(static_cast<int>(c.bitsPerItem.size()), def.itemCount) << def.controlName;
    for (int item = 0; item < def.itemCount; ++item) {
      EXPECT_EQ(EncodeItem(def, item), c.bitsPerItem[static_cast<std::size_t>(item)])
          << def.controlName << " item " << item;
    }
  }
}

TEST(ConfigFieldsTest, EveryFieldValueDecodesToItsItemWhateverTheOtherBits) {
  for (const EncodingCase& c : EncodingCases()) {
    const FieldDef& def = Field(c.field);
    for (int item = 0; item < def.itemCount; ++item) {
      const std::uint16_t bits = c.bitsPerItem[static_cast<std::size_t>(item)];
      EXPECT_EQ(DecodeItem(def, bits), item) << def.controlName << " item " << item;
      // Sets all the bits outside the field. Item 0 of PDEE then reads from 0xFDFF and item 1 from
      // 0xFFFF, so decoding works only if it masks the register before comparing.
      const auto noisy = static_cast<std::uint16_t>(bits | (0xFFFF & ~def.mask));
      EXPECT_EQ(DecodeItem(def, noisy), item) << def.controlName << " item " << item;
    }
  }
}

// Two bits hold four codes but the control has three items, so decoding and encoding are not exact
// inverses here: 0x1000 reads as item 0, and writing item 0 back gives 0x0000.
TEST(ConfigFieldsTest, SsiCode10ReadsAsItem0AndItem0WritesCode00) {
  const FieldDef& ssi = Field(ConfigField::SSI);
  EXPECT_EQ(DecodeItem(ssi, 0x1000), 0);  // bits 11 to 12 = 10
  EXPECT_EQ(EncodeItem(ssi, 0), 0x0000);
}

// REG35 runs against the other one-bit fields, where the set bit is item 1. Deriving the item by
// shifting the bit down would swap its two voltages.
TEST(ConfigFieldsTest, Reg35SetBitSelectsItem0) {
  const FieldDef& reg35 = Field(ConfigField::REG35);
  EXPECT_EQ(DecodeItem(reg35, 0x0100), 0);  // "3.3 V"
  EXPECT_EQ(DecodeItem(reg35, 0x0000), 1);  // "3 V"
}

// -1 stands for no selection, and itemCount is the first index past the last item. The zero
// returned is not an error mark: for REG35 it is also the code of item 1, so a caller that must
// tell the cases apart has to check the item itself.
TEST(ConfigFieldsTest, NoSelectionOrAnItemBeyondTheControlEncodesAsZero) {
  for (const FieldDef& def : kConfigFields) {
    EXPECT_EQ(EncodeItem(def, -1), 0) << def.controlName;
    EXPECT_EQ(EncodeItem(def, def.itemCount), 0) << def.controlName;
  }
}

TEST(ConfigFieldsTest, FailureMessageNamesTheField) {
  EXPECT_EQ(FailureMessage(Field(ConfigField::REG35)), "REG35 change was unsuccessful.");
  // The text is built from messageName, not from the control or field name, and the spelling in
  // the table is what the user sees. Changing it there breaks this line and the row case above.
  EXPECT_EQ(FailureMessage(Field(ConfigField::ACC)), "Reslution change was unsuccessful.");
  EXPECT_EQ(FailureMessage(Field(ConfigField::SSI)), "SSI mode change was unsuccessful.");
  EXPECT_EQ(FailureMessage(Field(ConfigField::DACT)), "DACT change was unsuccessful.");
}

TEST(ConfigFieldsTest, OnlyAccAndSthDriveADerivedValueAndOnlySthRedrawsTheScale) {
  for (const FieldDef& def : kConfigFields) {
    // A field not named here is expected to derive nothing, so a new field that does drive a value
    // needs its own branch.
    const DerivedValue expected = def.field == ConfigField::ACC   ? DerivedValue::Resolution
                                  : def.field == ConfigField::STH ? DerivedValue::TachoRange
                                                                  : DerivedValue::None;
    EXPECT_EQ(def.derived, expected) << def.controlName;
    EXPECT_EQ(def.redrawsTachoScale, def.field == ConfigField::STH) << def.controlName;
  }
}

struct EnableCase {
  ConfigField field;
  int item;
  // The lists are compared in order, so for DACT the entry of RgDAC has to come before that of
  // RgSTH.
  std::vector<ControlEnable> expected;
};

TEST(ConfigFieldsTest, DependentControlsFollowTheSelectedItem) {
  // No selection is a case of its own and not the opposite of an item: DACT enables one of its two
  // controls for item 0 and the other for item 1, but neither for -1. Fields without a rule give
  // an empty list.
  const EnableCase cases[] = {
      {ConfigField::PDEE, 0, {{"RgPDTR", false}}},
      {ConfigField::PDEE, 1, {{"RgPDTR", true}}},
      {ConfigField::PDEE, -1, {{"RgPDTR", false}}},
      {ConfigField::BufSel, 0, {{"RgUVW", true}}},
      {ConfigField::BufSel, 1, {{"RgUVW", false}}},
      {ConfigField::DACT, 0, {{"RgDAC", true}, {"RgSTH", false}}},
      {ConfigField::DACT, 1, {{"RgDAC", false}, {"RgSTH", true}}},
      {ConfigField::DACT, -1, {{"RgDAC", false}, {"RgSTH", false}}},
      {ConfigField::ACC, 3, {}},
      {ConfigField::REG35, 0, {}},
  };
  for (const EnableCase& c : cases) {
    EXPECT_EQ(DependentEnables(c.field, c.item), c.expected)
        << Field(c.field).controlName << " item " << c.item;
  }
}

TEST(ConfigFieldsTest, EveryDependentControlIsAFieldOfTheTable) {
  // Rules name their control by text, so the compiler cannot catch a misspelled one. The lookup
  // returns null for it and fails here.
  for (const DependentRule& rule : kDependentRules) {
    EXPECT_NE(FieldByControl(rule.control), nullptr) << rule.control;
  }
}

TEST(ConfigFieldsTest, EveryFieldHasANameAndATextForEachItem) {
  // Names are compared without regard to case, as a control and its field may differ in capitals.
  // The step through unsigned char is needed because std::tolower is undefined for negative char
  // values.
  const auto lower = [](std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lowered;
  };
  for (const FieldDef& def : kConfigFields) {
    EXPECT_EQ(ItemTexts(def.field).size(), static_cast<std::size_t>(def.itemCount))
        << def.controlName;
    // The name is the control's without its "Rg".
    EXPECT_EQ(lower(FieldName(def.field)), lower(def.controlName.substr(2))) << def.controlName;
  }
  // The loop above compares only the number of texts. These two last items pin the order as well,
  // since a shifted list would put another text at the end.
  EXPECT_EQ(ItemTexts(ConfigField::SSI)[2], "Ring register, position refreshed");
  EXPECT_EQ(ItemTexts(ConfigField::ACC)[7], "32");
}

}  // namespace
}  // namespace orvexa::chip
