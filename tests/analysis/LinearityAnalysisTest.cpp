// The linearity measurement on readouts made up here, for what the
// simulated chip does not make: an error that differs with the direction,
// failed readouts in a turning run, and readouts that make no sense.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>

#include "analysis/LinearityMeasurement.h"

namespace orvexa::analysis::testing {
namespace {

constexpr double kPeriod = 0.05;  // seconds between readouts
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// The error in degrees at a magnet angle in degrees, turning one way (+1)
// or the other (-1).
using ErrorOf = std::function<double(double angle, int direction)>;

TimedReadout ReadoutAt(double seconds, double counts) {
  const auto absolute =
      static_cast<std::uint16_t>(static_cast<long long>(std::floor(counts)) & 0xFFF);
  return {.seconds = seconds, .ok = true, .reg33 = absolute, .reg35 = 8 << 12};
}

// Feeds `legs` stretches of `turns` turns each at about `turnsPerSecond`,
// turning back after each. Each leg is a little faster than the one
// before, so that the readouts' cut to whole counts falls differently on
// each, as it would with a motor.
void TurnBackAndForth(LinearityMeasurement& measurement, int legs, double turns,
                      double turnsPerSecond, const ErrorOf& error) {
  double angleCounts = 1000.0;
  double seconds = 0.0;
  for (int leg = 0; leg < legs; ++leg) {
    const double countsPerReadout = turnsPerSecond * (1.0 + 0.003 * leg) * kPeriod * 4096.0;
    const int each = static_cast<int>(turns * 4096.0 / countsPerReadout);
    const int direction = leg % 2 == 0 ? 1 : -1;
    for (int i = 0; i < each; ++i) {
      const double degrees = angleCounts * 360.0 / 4096.0;
      measurement.Add(ReadoutAt(seconds, angleCounts + error(degrees, direction) * 4096.0 / 360.0));
      angleCounts += direction * countsPerReadout;
      seconds += kPeriod;
    }
  }
}

double FirstHarmonic(double amplitude, double phase, double angle) {
  return amplitude * std::cos((angle - phase) * kRadiansPerDegree);
}

// Both ways the same eccentricity, but its phase a little further on one
// way than the other: the hysteresis is the largest gap between the two.
TEST(LinearityAnalysis, HysteresisIsTheLargestGapBetweenTheTwoDirections) {
  struct Case {
    double amplitude;
    double phaseShift;
  };
  for (const Case c : {Case{1.0, 20.0}, Case{0.5, 60.0}, Case{2.0, 12.0}}) {
    LinearityMeasurement measurement(4.0);
    TurnBackAndForth(measurement, 2, 2.0, 0.2, [&](double angle, int direction) {
      return FirstHarmonic(c.amplitude, direction > 0 ? 0.0 : c.phaseShift, angle);
    });

    const LinearityResult result = measurement.Result();
    ASSERT_FALSE(result.Refused()) << result.refusalReason;
    ASSERT_TRUE(result.hysteresisDegrees.has_value());
    const double gap = 2.0 * c.amplitude * std::sin(c.phaseShift / 2.0 * kRadiansPerDegree);
    EXPECT_NEAR(*result.hysteresisDegrees, gap, 0.1 * gap) << c.amplitude << "° " << c.phaseShift;
    // What both ways share is the mean of the two.
    EXPECT_NEAR(result.harmonics[0].phaseDegrees, c.phaseShift / 2.0, 2.0);
  }
}

// With noise, a hysteresis that stands out from it is given with the
// uncertainty the noise allows, and the truth lies within it.
TEST(LinearityAnalysis, AHysteresisAboveTheNoiseIsGivenWithinItsFloor) {
  constexpr double kNoiseDegrees = 360.0 / 4096;  // a count
  for (const unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, kNoiseDegrees);
    LinearityMeasurement measurement(2.0, Directions::BothWays);
    TurnBackAndForth(measurement, 2, 2.2, 0.2, [&](double angle, int direction) {
      return FirstHarmonic(1.0, direction > 0 ? 0.0 : 20.0, angle) + noise(random);
    });

    const LinearityResult result = measurement.Result();
    ASSERT_FALSE(result.Refused()) << result.refusalReason;
    ASSERT_TRUE(result.hysteresisFloorDegrees.has_value());
    const double gap = 2.0 * std::sin(10.0 * kRadiansPerDegree);
    EXPECT_TRUE(result.HysteresisAboveFloor());
    EXPECT_LE(std::abs(*result.hysteresisDegrees - gap), *result.hysteresisFloorDegrees)
        << *result.hysteresisDegrees << " ± " << *result.hysteresisFloorDegrees;
    EXPECT_LT(*result.hysteresisFloorDegrees, 0.5 * gap) << "the noise hides no such gap";
  }
}

// Every stretch has its own steady turn; the harmonics are shared by all.
TEST(LinearityAnalysis, ManyTurnsBackAreMeasuredTogether) {
  LinearityMeasurement measurement(1000.0);
  TurnBackAndForth(measurement, 40, 1.2, 0.3, [](double angle, int) {
    return FirstHarmonic(0.8, 250.0, angle) +
           0.2 * std::cos((3 * angle - 10.0) * kRadiansPerDegree);
  });

  const LinearityResult result = measurement.Result();
  ASSERT_FALSE(result.Refused()) << result.refusalReason;
  EXPECT_TRUE(result.bothDirections);
  EXPECT_GT(result.turns, 40.0) << "every leg is measured";
  EXPECT_NEAR(result.harmonics[0].amplitudeDegrees, 0.8, 0.01);
  EXPECT_NEAR(result.harmonics[0].phaseDegrees, 250.0, 1.0);
  EXPECT_NEAR(result.harmonics[2].amplitudeDegrees, 0.2, 0.01);
  EXPECT_NEAR(result.harmonics[2].phaseDegrees, 10.0, 1.0);
}

// A run that reaches the most readouts a run takes ends there, short of
// the turns asked, and says so: it is not complete.
TEST(LinearityAnalysis, TheReadoutLimitEndsARunShortOfItsTurns) {
  LinearityMeasurement measurement(60.0);
  int taken = 0;
  while (measurement.Add(ReadoutAt(taken * kPeriod, 0.01 * 4096.0 * taken * kPeriod))) {
    ++taken;
  }
  EXPECT_EQ(taken, LinearityMeasurement::kMaxReadouts);
  EXPECT_TRUE(measurement.Complete()) << "it takes no more";
  EXPECT_FALSE(measurement.TurnsReached());
  EXPECT_NEAR(measurement.Progress(), 50.0 / 60.0, 0.01);

  const LinearityResult result = measurement.Result();
  EXPECT_FALSE(result.Refused()) << "its figures are of the 50 turns: " << result.refusalReason;
  EXPECT_EQ(result.stoppedShort,
            "The run ended at its limit of 100000 readouts, at 50.00 of the 60.0 turns asked in "
            "one direction.");
}

TEST(LinearityAnalysis, FailedReadoutsOfATurningRunAreLeftOutAndCounted) {
  LinearityMeasurement measurement(2.0);
  int failed = 0;
  for (int i = 0; !measurement.Complete(); ++i) {
    const double seconds = i * kPeriod;
    if (i % 10 == 3) {
      measurement.Add({.seconds = seconds, .ok = false});
      ++failed;
    } else {
      measurement.Add(ReadoutAt(seconds, 0.15 * 4096.0 * seconds));
    }
  }
  const LinearityResult result = measurement.Result();
  ASSERT_FALSE(result.Refused()) << result.refusalReason;
  EXPECT_EQ(result.failed, failed);
  EXPECT_GT(failed, 20);
  EXPECT_LT(result.peakToPeakDegrees, 360.0 / 4096.0);
}

// Readouts at one moment, readouts that jump about, a magnet that never
// moves: no figures and no crash.
TEST(LinearityAnalysis, ReadoutsThatMakeNoSenseAreRefused) {
  struct Case {
    const char* name;
    std::function<TimedReadout(int)> readout;
  };
  std::mt19937 random(3);
  const Case cases[] = {
      {"AllAtOneMoment", [](int i) { return ReadoutAt(0.0, i * 40.0); }},
      {"Random",
       [&](int i) {
         return TimedReadout{.seconds = i * kPeriod,
                             .ok = true,
                             .reg33 = static_cast<std::uint16_t>(random() & 0xFFF)};
       }},
      {"AtRest", [](int i) { return ReadoutAt(i * kPeriod, 2000.0); }},
      {"TimeRunsBack", [](int i) { return ReadoutAt(-i * kPeriod, i * 40.0); }},
  };
  for (const Case& c : cases) {
    LinearityMeasurement measurement(2.0);
    for (int i = 0; i < 2000 && measurement.Add(c.readout(i)); ++i) {
    }
    const LinearityResult result = measurement.Result();
    EXPECT_TRUE(result.Refused()) << c.name;
    EXPECT_FALSE(result.refusalReason.empty()) << c.name;
  }
}

}  // namespace
}  // namespace orvexa::analysis::testing
