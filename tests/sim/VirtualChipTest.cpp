/*
 * Checks the registers of one simulated chip directly, without a box or link bytes. Registers 0 to
 * 7 hold the stored configuration, 48 to 55 the working copy that the chip acts on, and 32 to 35
 * the outputs worked out from that copy, the magnet and the clock. Tests prepare values with
 * SetRegister and SetMagnet, use WriteRegister where the effect of a write matters, and then read
 * back. The position, distance and tacho tables build a new chip for each row, so no row depends
 * on another.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/VirtualClock.h"
#include "sim/VirtualChip.h"

namespace orvexa::sim {
namespace {

// Bit 15 of both position registers. It lies above the twelve position bits, so it can be ORed
// onto an expected position.
constexpr std::uint16_t kWarning = 0x8000;

class VirtualChipTest : public ::testing::Test {
 protected:
  platform::VirtualClock clock_;
  VirtualChip chip_{clock_, 5};
};

TEST_F(VirtualChipTest, StoredConfigurationCarriesTheAddressSoPowerUpKeepsIt) {
  EXPECT_EQ(chip_.Address(), 5);
  EXPECT_EQ(chip_.StoredRegister(0), 5);
  // Power-up copies register 0 into register 48, so a chip without its address stored there would
  // lose it.
  chip_.PowerUp();
  EXPECT_EQ(chip_.Address(), 5);
}

// Words 1 to 7 are written through to their register; word 0 makes the whole
// configuration follow the EEPROM, which is how stored settings are taken
// again, and storing 48 to 51 word by word keeps the registers unchanged.
TEST_F(VirtualChipTest, EepromWritesAndTheFollowOfRegisterZero) {
  for (std::size_t k = 1; k < 8; ++k) {
    // Each word gets a different value, so a write that lands in the wrong register shows.
    ASSERT_TRUE(chip_.WriteRegister(k, static_cast<std::uint16_t>(0x1100 + k)));
    EXPECT_EQ(chip_.StoredRegister(48 + k), 0x1100 + k) << "register " << 48 + k;
  }
  chip_.SetRegister(49, 0x0777);  // changed since it was stored
  chip_.SetRegister(55, 0x0555);

  ASSERT_TRUE(chip_.WriteRegister(0, 0x0209));

  EXPECT_EQ(chip_.StoredRegister(48), 0x0209);
  for (std::size_t k = 1; k < 8; ++k) {
    EXPECT_EQ(chip_.StoredRegister(48 + k), 0x1100 + k) << "register " << 48 + k;
  }
  // The address is the low seven bits of the word: 0x0209 & 0x7F = 9.
  EXPECT_EQ(chip_.Address(), 9);

  // Programming order: word 0 first, then 1 to 3 from the registers.
  chip_.SetRegister(49, 0x0ABC);
  // Writing word 0 overwrites register 49 with the old stored 0x1101, and writing word 1 then puts
  // 0x0ABC back. The values to store must therefore be collected before the first write.
  const std::uint16_t config[4] = {0x0209, 0x0ABC, 0x1102, 0x1103};
  for (std::size_t k = 0; k < 4; ++k) {
    ASSERT_TRUE(chip_.WriteRegister(k, config[k]));
  }
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(chip_.StoredRegister(k), config[k]);
    EXPECT_EQ(chip_.StoredRegister(48 + k), config[k]);
  }
}

TEST_F(VirtualChipTest, PowerUpLoadsTheConfigurationFromTheEeprom) {
  chip_.SetRegister(1, 0x1234);
  chip_.SetRegister(7, 0xBEEF);
  // Moves the chip to address 17 in the working copy only, so the return to 5 shows that register
  // 0 was loaded.
  ASSERT_TRUE(chip_.WriteRegister(48, 0x0011));
  ASSERT_TRUE(chip_.WriteRegister(49, 0x0FFF));

  chip_.PowerUp();

  EXPECT_EQ(chip_.Address(), 5);
  EXPECT_EQ(chip_.StoredRegister(49), 0x1234);
  EXPECT_EQ(chip_.StoredRegister(55), 0xBEEF);
}

TEST_F(VirtualChipTest, WriteOfRegister48MovesTheAddressAtOnceAndKeepsTheOtherBits) {
  ASSERT_TRUE(chip_.WriteRegister(48, 0xC2FF));
  // Bit 7 is set in 0xC2FF as well but is not part of the address.
  EXPECT_EQ(chip_.Address(), 0x7F);
  EXPECT_EQ(chip_.StoredRegister(48), 0xC2FF);
  EXPECT_EQ(chip_.StoredRegister(0), 5) << "the stored address stays until programmed";
}

TEST_F(VirtualChipTest, StuckEepromBitsKeepTheirValueWhateverIsWritten) {
  chip_.SetStuckEepromBits(2, 0x00F0, 0x0050);
  EXPECT_EQ(chip_.StoredRegister(2), 0x0050) << "stuck from the start";

  // The write reports success although four bits do not take it, so only reading back reveals
  // them: 0xFF0F from the write plus the stuck 0x0050 gives 0xFF5F.
  ASSERT_TRUE(chip_.WriteRegister(2, 0xFFFF));
  EXPECT_EQ(chip_.StoredRegister(2), 0xFF5F);
  ASSERT_TRUE(chip_.WriteRegister(2, 0x0000));
  EXPECT_EQ(chip_.StoredRegister(2), 0x0050);

  chip_.ClearStuckEepromBits();
  ASSERT_TRUE(chip_.WriteRegister(2, 0xFFFF));
  EXPECT_EQ(chip_.StoredRegister(2), 0xFFFF);
}

TEST_F(VirtualChipTest, StuckBitOfTheStoredAddressFollowsIntoRegister48) {
  chip_.SetStuckEepromBits(0, 0x0001, 0x0001);
  // The stored word becomes 0x0011, and register 48 takes that word, not the 0x0010 that was
  // written.
  ASSERT_TRUE(chip_.WriteRegister(0, 0x0010));
  EXPECT_EQ(chip_.Address(), 0x11);
}

TEST_F(VirtualChipTest, OutputWritesAreAcceptedAndIgnoredAndUnknownRegistersRefused) {
  chip_.SetMagnet({.angleDegrees = 90.0});
  EXPECT_TRUE(chip_.WriteRegister(33, 0x0123));
  EXPECT_EQ(chip_.ReadRegister(33), 1024);

  // 55 is the last register, so 56 is the first one refused.
  EXPECT_FALSE(chip_.WriteRegister(56, 1));
  EXPECT_FALSE(chip_.WriteRegister(255, 1));
  EXPECT_EQ(chip_.ReadRegister(56), 0);
}

struct PositionCase {
  std::string name;
  double angleDegrees;
  // The zero position is in bits 0 to 11; bit 12 reverses the direction.
  std::uint16_t reg49;  // zero position and direction
  std::uint16_t reg51;  // resolution in bits 0 to 2
  std::uint16_t relative;
  std::uint16_t absolute;
};

class PositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(PositionTest, RelativeAndAbsolutePositionFollowTheConfiguration) {
  const PositionCase& c = GetParam();
  platform::VirtualClock clock;
  VirtualChip chip(clock, 1);
  chip.SetRegister(49, c.reg49);
  chip.SetRegister(51, c.reg51);
  chip.SetMagnet({.angleDegrees = c.angleDegrees});

  EXPECT_EQ(chip.ReadRegister(32), c.relative);
  EXPECT_EQ(chip.ReadRegister(33), c.absolute);
}

// Relative is the angle minus the zero position, modulo 4096: 1024 - 2000 + 4096 = 3120.
// Counterclockwise negates the difference, so 24 becomes 4096 - 24 = 4072. The resolution then
// clears as many low bits as its number: 1024 - 3 = 1021 becomes 1020 with two bits cleared and
// 896 with seven. Absolute ignores all three settings.
INSTANTIATE_TEST_SUITE_P(
    Outputs, PositionTest,
    ::testing::Values(PositionCase{"NoZero", 90.0, 0, 0, 1024, 1024},
                      PositionCase{"ZeroBelow", 90.0, 1000, 0, 24, 1024},
                      PositionCase{"ZeroAboveWraps", 90.0, 2000, 0, 3120, 1024},
                      PositionCase{"CounterClockwise", 90.0, 0x1000 | 1000, 0, 4072, 1024},
                      PositionCase{"CounterClockwiseAtZero", 90.0, 0x1000 | 1024, 0, 0, 1024},
                      PositionCase{"Resolution1024", 90.0, 3, 2, 1020, 1024},
                      PositionCase{"Resolution32", 90.0, 3, 7, 896, 1024},
                      PositionCase{"ResolutionKeepsHighBits", 359.99, 0, 7, 3968, 4095},
                      PositionCase{"NegativeAngle", -90.0, 0, 0, 3072, 3072},
                      PositionCase{"FullTurn", 360.0, 0, 0, 0, 0}),
    [](const auto& row) { return row.param.name; });

TEST_F(VirtualChipTest, AngleTurnsWithTheMagnetSpeedOverTime) {
  chip_.SetMagnet({.angleDegrees = 10.0, .speedHz = 0.25});
  clock_.AdvanceMs(1000);
  // A quarter turn added to 10 degrees gives 100, and 100 / 360 * 4096 = 1137.8 is cut to 1137.
  EXPECT_EQ(chip_.ReadRegister(33), 1137);  // 100 degrees

  // Setting the magnet starts again from 10 degrees at the present time. A quarter turn back gives
  // -80, which reads as 280.
  chip_.SetMagnet({.angleDegrees = 10.0, .speedHz = -0.25});
  clock_.AdvanceMs(1000);
  EXPECT_EQ(chip_.ReadRegister(33), 3185);  // 280 degrees
  EXPECT_NEAR(chip_.Magnet().angleDegrees, 280.0, 1e-3);
}

struct DistanceCase {
  std::string name;
  MagnetDistance distance;
  std::uint16_t positionWarning;
  std::uint16_t reg34;
  int gain;
};

class DistanceTest : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(DistanceTest, DistanceSetsFlagsAndGain) {
  const DistanceCase& c = GetParam();
  platform::VirtualClock clock;
  VirtualChip chip(clock, 1);
  chip.SetMagnet({.angleDegrees = 90.0, .distance = c.distance, .agcGain = 6});

  EXPECT_EQ(chip.ReadRegister(32), 1024 | c.positionWarning);
  EXPECT_EQ(chip.ReadRegister(33), 1024 | c.positionWarning);
  EXPECT_EQ(chip.ReadRegister(34), c.reg34);
  EXPECT_EQ(chip.ReadRegister(35) >> 12, c.gain);
}

// Out of range, the gain goes to an end of its scale whatever agcGain says: 0 when too close, 15
// when too far. Bit 13 or 14 of register 34 tells which it was.
INSTANTIATE_TEST_SUITE_P(
    Outputs, DistanceTest,
    ::testing::Values(DistanceCase{"InRange", MagnetDistance::InRange, 0, 0, 6},
                      DistanceCase{"TooClose", MagnetDistance::TooClose, kWarning, 1 << 13, 0},
                      DistanceCase{"TooFar", MagnetDistance::TooFar, kWarning, 1 << 14, 15}),
    [](const auto& row) { return row.param.name; });

struct TachoCase {
  std::string name;
  double speedHz;
  int rangeItem;        // full scale 2048 Hz shifted right by this
  std::uint16_t tacho;  // bits 0 to 10
};

class TachoTest : public ::testing::TestWithParam<TachoCase> {};

TEST_P(TachoTest, SpeedIsScaledToTheTachoRange) {
  const TachoCase& c = GetParam();
  platform::VirtualClock clock;
  VirtualChip chip(clock, 1);
  // The range is chosen by bits 6 to 8 of register 51.
  chip.SetRegister(51, static_cast<std::uint16_t>(c.rangeItem << 6));
  // Zero gain leaves the top four bits of register 35 clear, so the whole register can be compared
  // with the tacho value.
  chip.SetMagnet({.speedHz = c.speedHz, .agcGain = 0});

  EXPECT_EQ(chip.ReadRegister(35), c.tacho);
}

// The value is the speed without its sign, times 1024, divided by full scale. Item 7 gives 2048 >>
// 7 = 16 Hz, so 8 Hz reads 512. From full scale on, the value stays at 1023 and bit 10 marks the
// overflow.
INSTANTIATE_TEST_SUITE_P(Outputs, TachoTest,
                         ::testing::Values(TachoCase{"Standstill", 0.0, 0, 0},
                                           TachoCase{"QuarterOf1024Hz", 256.0, 1, 256},
                                           TachoCase{"OtherDirectionSameValue", -256.0, 1, 256},
                                           TachoCase{"HalfOf16Hz", 8.0, 7, 512},
                                           TachoCase{"JustBelowFullScale", 2047.0, 0, 1023},
                                           TachoCase{"FullScaleOverflows", 2048.0, 0, 1023 | 0x400},
                                           TachoCase{"FarAbove16Hz", -100.0, 7, 1023 | 0x400}),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace orvexa::sim
