// The simulated chip's angle error: what each part of it does to the
// absolute position the chip reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/VirtualClock.h"
#include "sim/VirtualChip.h"

namespace orvexa::sim {
namespace {

// The 12-bit position has 4096 counts per turn, about 11.38 per degree, so 90 degrees is count
// 1024.
constexpr double kCountsPerDegree = 4096.0 / 360.0;

// clock_ is declared before chip_ because the chip takes the clock in its constructor. The chip
// carries its hysteresis from one reading to the next, so the order of the calls to AbsoluteAt
// within a test matters.
class AngleErrorTest : public ::testing::Test {
 protected:
  // Register 33 with the magnet at rest at `degrees`.
  int AbsoluteAt(double degrees) {
    chip_.SetMagnet({.angleDegrees = degrees});
    return chip_.ReadRegister(33) & 0x0FFF;
  }

  // Sets the magnet once and then just reads, so differences among the readouts come from the
  // chip's noise and not from movement.
  std::vector<int> RestingReadouts(double degrees, int count) {
    chip_.SetMagnet({.angleDegrees = degrees});
    std::vector<int> readouts;
    for (int i = 0; i < count; ++i) {
      readouts.push_back(chip_.ReadRegister(33) & 0x0FFF);
    }
    return readouts;
  }

  platform::VirtualClock clock_;
  VirtualChip chip_{clock_, 5};
};

struct HarmonicCase {
  std::string name;
  int order;
  double amplitudeDegrees;
  double phaseDegrees;
  double magnetDegrees;
};

class HarmonicTest : public AngleErrorTest, public ::testing::WithParamInterface<HarmonicCase> {};

// error(angle) = amplitude x cos(order x angle - phase), added before the
// reading is cut to whole counts.
TEST_P(HarmonicTest, AddsItsCosineToTheAngleRead) {
  const HarmonicCase& c = GetParam();
  AngleError error;
  error.harmonics[static_cast<std::size_t>(c.order - 1)] = {c.amplitudeDegrees, c.phaseDegrees};
  chip_.SetAngleError(error);

  const double radians = std::numbers::pi / 180.0;
  const double read =
      c.magnetDegrees +
      c.amplitudeDegrees * std::cos((c.order * c.magnetDegrees - c.phaseDegrees) * radians);
  // floor cuts downwards below zero too, where a plain cast would cut towards zero, and the mask
  // brings the result into 0 to 4095. For FirstAtItsPeak the cosine is 1, so 90 + 2 = 92 degrees
  // is 1046.8 counts and 1046 is expected.
  const int expected = static_cast<int>(std::floor(read * kCountsPerDegree)) & 0x0FFF;
  EXPECT_EQ(AbsoluteAt(c.magnetDegrees), expected);
}

INSTANTIATE_TEST_SUITE_P(AngleError, HarmonicTest,
                         ::testing::Values(HarmonicCase{"FirstAtItsPeak", 1, 2.0, 90.0, 90.0},
                                           HarmonicCase{"FirstAtItsTrough", 1, 2.0, 90.0, 270.0},
                                           HarmonicCase{"FirstWrapsBelowZero", 1, 1.5, 0.0, 0.5},
                                           HarmonicCase{"SecondBetween", 2, 0.7, 30.0, 100.0},
                                           HarmonicCase{"ThirdAtItsPeak", 3, 0.4, 45.0, 15.0}),
                         [](const auto& row) { return row.param.name; });

TEST_F(AngleErrorTest, AllZeroReadsTheMagnetExactly) {
  chip_.SetAngleError({});
  EXPECT_TRUE(chip_.GetAngleError().Exact());
  EXPECT_EQ(AbsoluteAt(90.0), 1024);
  // 359.99 degrees is 4095.9 counts: cutting gives 4095, where rounding would give 4096 and wrap
  // to 0.
  EXPECT_EQ(AbsoluteAt(359.99), 4095);
}

TEST_F(AngleErrorTest, NoiseHasItsStandardDeviationAndRepeatsFromASeed) {
  chip_.SetAngleError({.noiseCounts = 4.0});
  chip_.SeedAngleNoise(7);
  const std::vector<int> first = RestingReadouts(90.0, 2000);
  chip_.SeedAngleNoise(7);
  EXPECT_EQ(RestingReadouts(90.0, 2000), first);

  double sum = 0.0;
  double squares = 0.0;
  for (const int readout : first) {
    sum += readout;
    squares += static_cast<double>(readout) * readout;
  }
  const auto count = static_cast<double>(first.size());
  const double mean = sum / count;
  const double deviation = std::sqrt(squares / count - mean * mean);
  EXPECT_NEAR(mean, 1024.0 - 0.5, 0.3);  // whole counts are cut off, half a count on average
  // Cutting to whole counts adds an error spread evenly over one count, with a variance of 1/12.
  // Added to the noise's 16 it gives a deviation of about 4.01.
  EXPECT_NEAR(deviation, std::sqrt(4.0 * 4.0 + 1.0 / 12.0), 0.2);
}

// Turning one way the reading lags half the band behind; turning back it
// holds still until the angle has crossed the whole band.
TEST_F(AngleErrorTest, HysteresisLagsATurningMagnetAndHoldsWhenItTurnsBack) {
  chip_.SetAngleError({.hysteresisCounts = 6.0});
  // The half count keeps the results away from the edge of a count, where floating-point rounding
  // could change the readout.
  const double start = 1000.5 / kCountsPerDegree;
  EXPECT_EQ(AbsoluteAt(start), 1000);

  // 1020.5 - 3 = 1017.5 reads 1017. The next two angles, 1016.5 and 1015.5, lie within 3 counts of
  // 1017.5 and leave it alone; 1010.5 is 7 away and pulls it to 1010.5 + 3 = 1013.5.
  EXPECT_EQ(AbsoluteAt(start + 20.0 / kCountsPerDegree), 1017) << "3 counts behind, rising";
  EXPECT_EQ(AbsoluteAt(start + 16.0 / kCountsPerDegree), 1017) << "held turning back";
  EXPECT_EQ(AbsoluteAt(start + 15.0 / kCountsPerDegree), 1017) << "held within the band";
  EXPECT_EQ(AbsoluteAt(start + 10.0 / kCountsPerDegree), 1013) << "3 counts ahead, falling";
}

TEST_F(AngleErrorTest, HysteresisHoldsAcrossTheWrap) {
  chip_.SetAngleError({.hysteresisCounts = 4.0});
  EXPECT_EQ(AbsoluteAt(0.5 / kCountsPerDegree), 0);
  EXPECT_EQ(AbsoluteAt(-1.0 / kCountsPerDegree), 0) << "held within the band";
  // -5.5 + 2 = -3.5 is cut to -4, which is 4096 - 4 = 4092 on the circle.
  EXPECT_EQ(AbsoluteAt(-5.5 / kCountsPerDegree), 4092) << "2 counts ahead, falling";
}

TEST_F(AngleErrorTest, HysteresisWiderThanTheNoiseKeepsARestingReadingStill) {
  chip_.SetAngleError({.noiseCounts = 0.5, .hysteresisCounts = 8.0});
  // 45 degrees is exactly 512 counts, an edge where the noise alone would flip the readout between
  // 511 and 512. Half the band is 4 counts, eight times the noise's deviation.
  const std::vector<int> readouts = RestingReadouts(45.0, 200);
  EXPECT_EQ(std::count(readouts.begin(), readouts.end(), readouts.front()), 200);
}

}  // namespace
}  // namespace orvexa::sim
