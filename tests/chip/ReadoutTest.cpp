// Output decoding and the readout texts.
#include <gtest/gtest.h>

#include <string>

#include "chip/Readout.h"

namespace orvexa::chip {
namespace {

// Pins the decoding of the output registers 32 to 35 into counts, fractions, warning flags and
// display texts. The functions for single values come first, and DecodeReadout must then give
// matching results from the register mirror. The registers carry flags next to their values, so
// many cases set extra bits that the decoding has to drop. Resolution and tacho full scale come
// from the state and are zero until a configuration is known. kDeg is the degree sign in UTF-8,
// two bytes.
const std::string kDeg = "\xC2\xB0";

struct NumberCase {
  std::uint16_t reg32;
  std::int32_t counts;
  std::int32_t bits;
  std::int32_t p;
  const char* text;
};

TEST(ReadoutTest, NumberTextIsTheCountsOfTheCurrentResolution) {
  const NumberCase cases[] = {
      {1024, 4096, 12, 1024, "1024 /4096"},
      {1024, 256, 8, 64, "64 /256"},
      {0x8FFF, 4096, 12, 4095, "4095 /4096"},  // the warning bit is not part of it
      {4095, 32, 5, 31, "31 /32"},
      {4095, 2048, 11, 2047, "2047 /2048"},
      {0x7123, 1024, 10, 0x123 >> 2, "72 /1024"},  // bits 12 to 14 are not part of it
      {1234, 0, 0, 0, "0 /0"},                     // before any configuration
  };
  for (const NumberCase& c : cases) {
    // The twelve position bits are shifted right by 12 minus the resolution bits: 1024 at 8 bits
    // gives 1024 >> 4 = 64. With 0 bits the shift is 12 and the result is 0.
    EXPECT_EQ(RelativePositionCounts(c.reg32, c.bits), c.p) << c.reg32;
    EXPECT_EQ(NumberText(c.reg32, c.counts, c.bits), c.text) << c.reg32;
  }
}

// The text is a std::string here because it is joined with kDeg at run time.
struct DegreesCase {
  std::uint16_t reg32;
  int decimals;
  std::string text;
};

TEST(ReadoutTest, DegreesTextUsesAllTwelveBits) {
  // The angle is position * 360 / 4096, whatever the resolution. Position 192 gives 16.875 and 64
  // gives 5.625; both are halves at two decimals and round up.
  const DegreesCase cases[] = {
      {1024, 2, "90.00" + kDeg},    {4095, 2, "359.91" + kDeg}, {64, 2, "5.63" + kDeg},
      {0x8FFF, 2, "359.91" + kDeg}, {0, 2, "0.00" + kDeg},      {192, 2, "16.88" + kDeg},
      {1, 2, "0.09" + kDeg},        {2048, 2, "180.00" + kDeg}, {4095, 4, "359.9121" + kDeg},
      {64, 4, "5.6250" + kDeg},     {1, 4, "0.0879" + kDeg},    {1024, 4, "90.0000" + kDeg},
  };
  for (const DegreesCase& c : cases) {
    EXPECT_EQ(DegreesText(c.reg32, c.decimals), c.text) << c.reg32 << " " << c.decimals;
  }
}

TEST(ReadoutTest, AbsolutePositionIsTheTwelveBitsInDecimal) {
  EXPECT_EQ(AbsolutePositionText(0), "0");
  EXPECT_EQ(AbsolutePositionText(1234), "1234");
  EXPECT_EQ(AbsolutePositionText(0x8FFF), "4095");
}

struct SpeedCase {
  std::uint16_t reg35;
  double fullScale;
  const char* text;
};

TEST(ReadoutTest, SpeedTextGivesHzAndRpmOnTwoLines) {
  // Hz is the ten tacho bits / 1024 * full scale, and RPM is 60 times the unrounded Hz. For 1 at
  // 16 Hz that is 0.9375, shown as 0.9; from the rounded 0.02 Hz it would be 1.2.
  const SpeedCase cases[] = {
      {256, 1024.0, "256.00 Hz \r\n15360.0 RPM"},
      {1023, 2048.0, "2046.00 Hz \r\n122760.0 RPM"},
      {512, 16.0, "8.00 Hz \r\n480.0 RPM"},
      {1, 16.0, "0.02 Hz \r\n0.9 RPM"},                     // 0.015625 Hz, 0.9375 RPM
      {3, 16.0, "0.05 Hz \r\n2.8 RPM"},                     // 0.046875 Hz, 2.8125 RPM
      {0x7400 | 256, 1024.0, "256.00 Hz \r\n15360.0 RPM"},  // flag and gain are not part of it
      {1023, 0.0, "0.00 Hz \r\n0.0 RPM"},                   // before any configuration
  };
  for (const SpeedCase& c : cases) {
    EXPECT_EQ(SpeedText(c.reg35, c.fullScale), c.text) << c.reg35 << " at " << c.fullScale;
  }
}

struct AgcCase {
  std::uint16_t reg34;
  std::uint16_t reg35;
  const char* text;
};

TEST(ReadoutTest, AgcTextIsTheGainInPercentOf16) {
  // The gain is the top four bits of register 35, plus one when bit 14 of register 34 is set. So
  // 15 with 0x4000 gives 16/16, while 3 with 0x2000 stays at 3/16, or 18.75 percent.
  const AgcCase cases[] = {
      {0x0000, 12 << 12, "75.0%"}, {0x4000, 15 << 12, "100.0%"}, {0x0000, 1 << 12, "6.3%"},
      {0x0000, 0, "0.0%"},         {0x6000, 0, "6.3%"},          {0x2000, 3 << 12, "18.8%"},
      {0x0000, 0x03FF, "0.0%"},
  };
  for (const AgcCase& c : cases) {
    EXPECT_EQ(AgcText(c.reg34, c.reg35), c.text) << c.reg34 << " " << c.reg35;
  }
}

TEST(ReadoutTest, MagnetStatusByBits14And13) {
  EXPECT_EQ(MagnetStatusOf(0x0000), (MagnetStatus{"Magnet in range", false}));
  EXPECT_EQ(MagnetStatusOf(0x2000), (MagnetStatus{"Magnet too close", true}));
  EXPECT_EQ(MagnetStatusOf(0x4000), (MagnetStatus{"Magnet too far", true}));
  EXPECT_EQ(MagnetStatusOf(0x6000), (MagnetStatus{"Error", true}));
  // 0x9FFF sets every bit except 14 and 13, so none of the others may affect the status.
  EXPECT_EQ(MagnetStatusOf(0x9FFF), (MagnetStatus{"Magnet in range", false}));
}

// Both position warnings are bit 15, the tacho warning is bit 10. Each false case sets all bits
// but that one.
TEST(ReadoutTest, WarningFlags) {
  EXPECT_TRUE(RelativePositionWarning(0x8000));
  EXPECT_FALSE(RelativePositionWarning(0x7FFF));
  EXPECT_TRUE(AbsolutePositionWarning(0x8000));
  EXPECT_FALSE(AbsolutePositionWarning(0x7FFF));
  EXPECT_TRUE(TachoWarning(0x0400));
  EXPECT_FALSE(TachoWarning(0xFBFF));
}

TEST(ReadoutTest, DialFractions) {
  // Exact comparison works because the divisors 4096 and 1024 are powers of two. The largest
  // readings stay just below 1.
  EXPECT_EQ(PositionFraction(1024), 0.25);
  EXPECT_EQ(PositionFraction(0x8FFF), 4095.0 / 4096.0);
  EXPECT_EQ(TachoFraction(512), 0.5);
  EXPECT_EQ(TachoFraction(0xF7FF), 1023.0 / 1024.0);
}

TEST(ReadoutTest, DecodeReadoutFillsEveryValueFromTheMirror) {
  link::SharedState state;
  state.RegMirror[32] = 0x8FFF;
  state.RegMirror[33] = 0x8000 | 1234;
  state.RegMirror[34] = 0x6000;
  // Gain 15, the tacho warning and full tacho counts together. Bit 14 of register 34 brings the
  // gain to 16, hence 100.0% below.
  state.RegMirror[35] = static_cast<std::uint16_t>(15 << 12 | 0x0400 | 1023);
  state.ResolutionCounts = 4096;
  state.ResolutionBits = 12;
  state.TachoFullScale = 2048.0;

  const Readout readout = DecodeReadout(state);
  EXPECT_EQ(readout.positionCounts, 4095);
  EXPECT_EQ(readout.numberText, "4095 /4096");
  EXPECT_EQ(readout.degreesText, "359.91" + kDeg);
  EXPECT_TRUE(readout.relativeRed);
  EXPECT_EQ(readout.absoluteText, "1234");
  EXPECT_TRUE(readout.absoluteRed);
  EXPECT_EQ(readout.magnet, (MagnetStatus{"Error", true}));
  EXPECT_EQ(readout.speedText, "2046.00 Hz \r\n122760.0 RPM");
  EXPECT_TRUE(readout.tachoRed);
  EXPECT_EQ(readout.agcText, "100.0%");
  EXPECT_EQ(readout.positionFraction, 4095.0 / 4096.0);
  EXPECT_EQ(readout.tachoFraction, 1023.0 / 1024.0);

  // The second argument changes the decimals of the degrees; the call above shows that the default
  // is two.
  EXPECT_EQ(DecodeReadout(state, 4).degreesText, "359.9121" + kDeg);
}

TEST(ReadoutTest, BeforeAnyConfigurationTheNumberIsZeroOfZeroAndTheSpeedZero) {
  link::SharedState state;
  // Not zero, so the zero counts below come from the unset resolution: 2000 >> 12 is 0. The speed
  // is zero likewise through the unset full scale.
  state.RegMirror[32] = 2000;
  state.RegMirror[35] = 500;
  const Readout readout = DecodeReadout(state);
  EXPECT_EQ(readout.positionCounts, 0);
  EXPECT_EQ(readout.numberText, "0 /0");
  EXPECT_EQ(readout.speedText, "0.00 Hz \r\n0.0 RPM");
  EXPECT_FALSE(readout.relativeRed);
  EXPECT_FALSE(readout.absoluteRed);
  EXPECT_FALSE(readout.tachoRed);
  EXPECT_EQ(readout.magnet, (MagnetStatus{"Magnet in range", false}));
}

TEST(ReadoutTest, NoDataText) {
  EXPECT_EQ(kNoDataText, "...");
}

}  // namespace
}  // namespace orvexa::chip
