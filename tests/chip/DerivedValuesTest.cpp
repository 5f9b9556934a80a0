// ResolutionCounts, ResolutionBits and TachoFullScale.
#include <gtest/gtest.h>

#include "chip/DerivedValues.h"

namespace orvexa::chip {
namespace {

// Checks how the items of ACC and STH turn into the resolution and the tacho range, by one table
// used for the plain lookups and for the setters. SetDerivedValues takes both items from register
// 51 in RegMirror, while SetResolution and SetTachoRange are given an item and store only what
// belongs to it. Each test starts from a fresh SharedState, in which the values are zero.
struct ItemCase {
  int item;
  std::int32_t counts;
  std::int32_t bits;
  double fullScale;
};

// Each step halves: counts are 4096 shifted right by the item, bits are 12 minus the item, and the
// range is half the counts. Item 5 gives 128 counts, 7 bits and 64 Hz.
constexpr ItemCase kItemCases[] = {
    {0, 4096, 12, 2048.0}, {1, 2048, 11, 1024.0}, {2, 1024, 10, 512.0}, {3, 512, 9, 256.0},
    {4, 256, 8, 128.0},    {5, 128, 7, 64.0},     {6, 64, 6, 32.0},     {7, 32, 5, 16.0},
};

TEST(DerivedValuesTest, EachItemGivesItsResolutionAndTachoRange) {
  for (const ItemCase& c : kItemCases) {
    EXPECT_EQ(ResolutionCountsOf(c.item), c.counts) << c.item;
    EXPECT_EQ(ResolutionBitsOf(c.item), c.bits) << c.item;
    // Exact comparison of doubles works here because powers of two have an exact representation.
    EXPECT_EQ(TachoFullScaleOf(c.item), c.fullScale) << c.item;
  }
}

TEST(DerivedValuesTest, AllThreeAreSetFromRegister51) {
  for (const ItemCase& acc : kItemCases) {
    // All 64 pairs are run, so a mix-up of the two fields shows. Item 2 of ACC with item 3 of STH
    // makes the register 0xFEFA, which must give 1024 counts and 256 Hz.
    for (const ItemCase& sth : kItemCases) {
      link::SharedState state;
      // Every other bit of register 51 set, to show they are not looked at.
      state.RegMirror[51] = static_cast<std::uint16_t>(0xFE00 | 0x0038 | sth.item << 6 | acc.item);
      SetDerivedValues(state);
      EXPECT_EQ(state.ResolutionCounts, acc.counts);
      EXPECT_EQ(state.ResolutionBits, acc.bits);
      EXPECT_EQ(state.TachoFullScale, sth.fullScale);
    }
  }
}

TEST(DerivedValuesTest, Register51Item7Gives32CountsOf5BitsAndSth7Gives16Hz) {
  link::SharedState state;
  state.RegMirror[51] = 0x0007 | 0x01C0;
  SetDerivedValues(state);
  EXPECT_EQ(state.ResolutionCounts, 32);
  EXPECT_EQ(state.ResolutionBits, 5);
  EXPECT_EQ(state.TachoFullScale, 16.0);
}

TEST(DerivedValuesTest, AllThreeAreZeroUntilFirstSet) {
  const link::SharedState state;
  EXPECT_EQ(state.ResolutionCounts, 0);
  EXPECT_EQ(state.ResolutionBits, 0);
  EXPECT_EQ(state.TachoFullScale, 0.0);
}

TEST(DerivedValuesTest, HandlersSetOnlyTheirOwnValues) {
  link::SharedState state;
  SetResolution(state, 2);
  EXPECT_EQ(state.ResolutionCounts, 1024);
  EXPECT_EQ(state.ResolutionBits, 10);
  EXPECT_EQ(state.TachoFullScale, 0.0);

  SetTachoRange(state, 3);
  EXPECT_EQ(state.TachoFullScale, 256.0);
  EXPECT_EQ(state.ResolutionCounts, 1024);
}

TEST(DerivedValuesTest, NoSelectionChangesNothing) {
  link::SharedState state;
  SetResolution(state, 4);
  SetTachoRange(state, 4);
  // Both ends are tried, -1 and the first index after 7. The setters keep the values of item 4,
  // although the lookups return zero for such an item.
  SetResolution(state, -1);
  SetTachoRange(state, 8);
  EXPECT_EQ(state.ResolutionCounts, 256);
  EXPECT_EQ(state.ResolutionBits, 8);
  EXPECT_EQ(state.TachoFullScale, 128.0);
  EXPECT_EQ(ResolutionCountsOf(-1), 0);
  EXPECT_EQ(ResolutionBitsOf(8), 0);
  EXPECT_EQ(TachoFullScaleOf(8), 0.0);
}

}  // namespace
}  // namespace orvexa::chip
