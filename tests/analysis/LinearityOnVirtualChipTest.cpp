// The linearity measurement on the simulated chip, read over the link every
// 50 ms while the magnet turns: what it recovers of a known angle error, and
// when it refuses.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "LabFixture.h"
#include "analysis/LinearityMeasurement.h"

namespace orvexa::analysis::testing {
namespace {

constexpr double kCountDegrees = 360.0 / 4096.0;
// Slow enough for 133 readouts a turn; three turns take 20 s.
constexpr double kSpeed = 0.15;
constexpr double kTurns = 3.0;

// Readouts, 50 ms apart, in `turns` at kSpeed.
int ReadoutsFor(double turns) {
  return static_cast<int>(std::lround(turns / kSpeed / 0.05));
}

double PhaseDifference(double a, double b) {
  return std::abs(std::remainder(a - b, 360.0));
}

struct InjectedHarmonic {
  int order;
  double amplitudeDegrees;
  double phaseDegrees;
};

struct HarmonicCase {
  std::string name;
  std::vector<InjectedHarmonic> injected;
  double speed = kSpeed;  // negative: the absolute position falls
};

class LinearityRecovers : public LabFixture, public ::testing::WithParamInterface<HarmonicCase> {};

// Amplitude within 5 %, phase within 2°, and nothing at the orders not
// injected.
TEST_P(LinearityRecovers, TheInjectedHarmonics) {
  sim::AngleError error;
  for (const InjectedHarmonic& h : GetParam().injected) {
    error.harmonics[static_cast<std::size_t>(h.order - 1)] = {h.amplitudeDegrees, h.phaseDegrees};
  }
  chip_->SetAngleError(error);
  Turn(GetParam().speed, 17.0);
  LinearityMeasurement measurement(kTurns);
  Run(measurement);

  const LinearityResult result = measurement.Result();
  ASSERT_FALSE(result.Refused()) << result.refusalReason;
  ASSERT_EQ(result.harmonics.size(), 8u);
  for (const Harmonic& found : result.harmonics) {
    const auto& injected = error.harmonics;
    const double amplitude =
        found.order <= 3 ? injected[static_cast<std::size_t>(found.order - 1)].amplitudeDegrees : 0;
    SCOPED_TRACE("order " + std::to_string(found.order));
    if (amplitude == 0.0) {
      EXPECT_LT(found.amplitudeDegrees, 0.1 * kCountDegrees);
      continue;
    }
    EXPECT_NEAR(found.amplitudeDegrees, amplitude, 0.05 * amplitude);
    EXPECT_LE(PhaseDifference(found.phaseDegrees,
                              injected[static_cast<std::size_t>(found.order - 1)].phaseDegrees),
              2.0);
  }
  EXPECT_GE(result.turns, kTurns - 0.05);
  EXPECT_NEAR(result.speedTurnsPerSecond, std::abs(GetParam().speed), 1e-3);
  EXPECT_FALSE(result.hysteresisDegrees.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Linearity, LinearityRecovers,
    ::testing::Values(HarmonicCase{"FirstTenthOfADegree", {{1, 0.1, 40.0}}},
                      HarmonicCase{"FirstHalfADegree", {{1, 0.5, 300.0}}},
                      HarmonicCase{"FirstOneDegree", {{1, 1.0, 0.0}}},
                      HarmonicCase{"FirstThreeDegrees", {{1, 3.0, 135.0}}},
                      HarmonicCase{"FirstTurningTheOtherWay", {{1, 1.0, 200.0}}, -kSpeed},
                      HarmonicCase{"AllThree", {{1, 1.0, 30.0}, {2, 0.5, 100.0}, {3, 0.2, 250.0}}},
                      HarmonicCase{"SecondAndThirdLarger",
                                   {{1, 0.3, 310.0}, {2, 2.0, 20.0}, {3, 1.0, 170.0}}}),
    [](const auto& row) { return row.param.name; });

TEST_F(LabFixture, AnExactChipShowsLessThanOneCountOfError) {
  Turn(kSpeed, 5.0);
  LinearityMeasurement measurement(kTurns);
  Run(measurement);

  const LinearityResult result = measurement.Result();
  ASSERT_FALSE(result.Refused()) << result.refusalReason;
  EXPECT_LT(result.peakToPeakDegrees, kCountDegrees);
  // The points themselves spread over the count that the reading is cut to.
  EXPECT_LT(result.curvePeakToPeakDegrees, 1.1 * kCountDegrees);
  EXPECT_LT(result.noiseDegrees, 0.5 * kCountDegrees);
  for (const Harmonic& harmonic : result.harmonics) {
    EXPECT_LT(harmonic.amplitudeDegrees, kCountDegrees) << "order " << harmonic.order;
  }
}

// Turned one way and back with the same error both ways: the harmonics are
// those of either way. The hysteresis band makes the reading lag half of it
// behind the magnet both ways, which shows as no difference between the
// two: it is the same as the magnet having turned back a little later.
TEST_F(LabFixture, BothDirectionsShareTheHarmonicsAndALagDoesNotShow) {
  sim::AngleError error;
  error.harmonics[0] = {1.0, 30.0};
  error.harmonics[1] = {0.3, 200.0};
  error.hysteresisCounts = 8.0;
  chip_->SetAngleError(error);
  Turn(kSpeed, 100.0);
  LinearityMeasurement measurement(1.6, Directions::BothWays);
  Run(measurement, [&] { return measurement.TurnsSoFar().rising < 1.7; });
  ChangeSpeed(-kSpeed);
  Run(measurement);

  const LinearityResult result = measurement.Result();
  ASSERT_FALSE(result.Refused()) << result.refusalReason;
  EXPECT_TRUE(result.bothDirections);
  EXPECT_NEAR(result.turns, 1.7 - 1.0 / 32 + 1.6, 0.01)
      << "a thirty-second of a turn either side of the turn is left out";
  EXPECT_NEAR(result.harmonics[0].amplitudeDegrees, 1.0, 0.05);
  EXPECT_LE(PhaseDifference(result.harmonics[0].phaseDegrees, 30.0), 2.0);
  EXPECT_NEAR(result.harmonics[1].amplitudeDegrees, 0.3, 0.015);
  EXPECT_LE(PhaseDifference(result.harmonics[1].phaseDegrees, 200.0), 2.0);
  ASSERT_TRUE(result.hysteresisDegrees.has_value());
  EXPECT_LT(*result.hysteresisDegrees, 0.5 * kCountDegrees);
  EXPECT_FALSE(result.HysteresisAboveFloor()) << *result.hysteresisFloorDegrees;
  bool rising = false;
  bool falling = false;
  for (const ErrorPoint& point : result.errorCurve) {
    rising = rising || point.direction == 1;
    falling = falling || point.direction == -1;
  }
  EXPECT_TRUE(rising && falling);
}

TEST_F(LabFixture, LinearityShowsItsProgressInTurns) {
  Turn(kSpeed);
  LinearityMeasurement measurement(2.0);
  Run(measurement, [&] { return measurement.TurnsSoFar().rising < 1.0; });
  EXPECT_NEAR(measurement.Progress(), 0.5, 0.01);
  Run(measurement);
  EXPECT_TRUE(measurement.Complete());
  EXPECT_DOUBLE_EQ(measurement.Progress(), 1.0);
  EXPECT_FALSE(measurement.Add(TakeReadout(link_)));
}

// The turns asked are turns in one direction: turned 1.5 forward and then
// back, the default run of two turns goes on until it has two turns back,
// rather than ending on the travel after half a turn back with one direction
// measured and no word.
TEST_F(LabFixture, OneWayTheTurnsAreCountedInTheDirectionTurned) {
  Turn(kSpeed, 40.0);
  LinearityMeasurement measurement;
  Run(measurement, {}, ReadoutsFor(1.5));
  ChangeSpeed(-kSpeed);
  Run(measurement, {}, ReadoutsFor(0.6));
  EXPECT_FALSE(measurement.Complete()) << "half a turn back is no turn";
  EXPECT_NEAR(measurement.Progress(), 0.75 - 1.0 / 64, 0.01) << "the 1.5 turns forward so far";
  Run(measurement);

  ASSERT_TRUE(measurement.Complete());
  const LinearityResult result = measurement.Result();
  ASSERT_FALSE(result.Refused()) << result.refusalReason;
  EXPECT_TRUE(result.stoppedShort.empty()) << result.stoppedShort;
  EXPECT_TRUE(result.bothDirections);
  EXPECT_NEAR(result.turnsByDirection.rising, 1.5 - 1.0 / 32, 0.01);
  EXPECT_NEAR(result.turnsByDirection.falling, 2.0, 0.01);
  EXPECT_NEAR(result.turns, result.turnsByDirection.rising + result.turnsByDirection.falling, 1e-9);
}

// Both ways, the run waits at the turns asked in the first direction for
// the magnet to turn back, then measures as many the other way.
TEST_F(LabFixture, BothWaysTheTurnsAreAskedInEachDirection) {
  Turn(-kSpeed, 300.0);
  LinearityMeasurement measurement(1.5, Directions::BothWays);
  Run(measurement, {}, ReadoutsFor(2.5));
  EXPECT_FALSE(measurement.Complete());
  EXPECT_NEAR(measurement.Progress(), 0.5, 1e-9);
  EXPECT_EQ(measurement.Waiting(), "the magnet to turn back: the turns falling are measured");
  ChangeSpeed(kSpeed);
  Run(measurement);

  const LinearityResult result = measurement.Result();
  ASSERT_FALSE(result.Refused()) << result.refusalReason;
  EXPECT_TRUE(result.stoppedShort.empty());
  EXPECT_NEAR(result.turnsByDirection.falling, 2.5 - 1.0 / 32, 0.01);
  EXPECT_NEAR(result.turnsByDirection.rising, 1.5, 0.01);
  EXPECT_TRUE(result.hysteresisDegrees.has_value());
}

// A hair over a turn each way is less than a turn each way once the
// readouts near the turning point are left out: the run is not complete and, stopped, says
// how far it got rather than ending by itself and then refusing.
TEST_F(LabFixture, ARunStoppedShortOfTheTurnsSaysHowFarItGot) {
  struct Case {
    const char* name;
    Directions directions;
    std::string stoppedShort;
  };
  for (const Case& c :
       {Case{"one way", Directions::OneWay,
             "The run stopped at 0.98 of the 2.0 turns asked in one direction."},
        Case{"both ways", Directions::BothWays,
             "The run stopped at 0.98 rising and 0.98 falling of the 2.0 turns asked each "
             "way."}}) {
    Turn(kSpeed, 10.0);
    LinearityMeasurement measurement(2.0, c.directions);
    Run(measurement, {}, ReadoutsFor(1.0) + 3);
    ChangeSpeed(-kSpeed);
    Run(measurement, {}, ReadoutsFor(1.0) + 3);
    EXPECT_FALSE(measurement.Complete()) << c.name;
    const LinearityResult result = measurement.Result();
    EXPECT_EQ(result.refusal, Refusal::LessThanOneTurn) << c.name;
    EXPECT_EQ(result.stoppedShort, c.stoppedShort) << c.name;
  }
}

// The run tells what it waits for while the magnet does not get it on, and
// nothing while it does.
TEST_F(LabFixture, ALinearityRunTellsWhatItWaitsFor) {
  Turn(0.0, 100.0);
  LinearityMeasurement measurement;
  Run(measurement, {}, 20);
  EXPECT_EQ(measurement.Waiting(), "") << "a second is no wait yet";
  Run(measurement, {}, 40);
  EXPECT_EQ(measurement.Waiting(), "the magnet to turn: it moved 0.00° in 3.0 s");
  ChangeSpeed(kSpeed);
  Run(measurement, {}, ReadoutsFor(1.2));
  EXPECT_EQ(measurement.Waiting(), "");
  ChangeSpeed(0.0);
  Run(measurement, {}, 60);
  EXPECT_EQ(measurement.Waiting(), "the magnet to turn on: it has stood for 3.0 s");
  EXPECT_FALSE(measurement.Complete());
}

class NoHysteresis : public LabFixture, public ::testing::WithParamInterface<double> {};

// A chip without hysteresis turned both ways shows a gap between the
// directions all the same, the noise's: over twenty runs it stays below
// the noise floor but for about one in twenty, and never far above it.
TEST_P(NoHysteresis, StaysBelowTheNoiseFloor) {
  const double noise = GetParam();
  constexpr int kRuns = 20;
  int above = 0;
  for (int run = 1; run <= kRuns; ++run) {
    chip_->SetAngleError({.noiseCounts = noise});
    chip_->SeedAngleNoise(static_cast<std::uint32_t>(run));
    Turn(0.25, 37.0 * run);
    LinearityMeasurement measurement(2.0, Directions::BothWays);
    Run(measurement, [&] { return measurement.TurnsSoFar().rising < 2.1 + 0.02 * run; });
    ChangeSpeed(-0.25);
    Run(measurement);

    const LinearityResult result = measurement.Result();
    ASSERT_FALSE(result.Refused()) << result.refusalReason;
    ASSERT_TRUE(result.hysteresisFloorDegrees.has_value());
    EXPECT_LT(*result.hysteresisDegrees, 1.5 * *result.hysteresisFloorDegrees) << "run " << run;
    above += result.HysteresisAboveFloor() ? 1 : 0;
  }
  EXPECT_LE(above, 2);
}

INSTANTIATE_TEST_SUITE_P(Linearity, NoHysteresis, ::testing::Values(0.5, 1.0, 2.0),
                         [](const auto& row) {
                           return "NoiseCounts" + std::to_string(static_cast<int>(row.param * 10));
                         });

struct RefusalCase {
  std::string name;
  std::function<void(LabFixture&, LinearityMeasurement&)> run;
  Refusal refusal;
  std::string reason;  // a part of the sentence
};

class LinearityRefuses : public LabFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LinearityRefuses, WithAClearReason) {
  LinearityMeasurement measurement(kTurns);
  GetParam().run(*this, measurement);

  const LinearityResult result = measurement.Result();
  EXPECT_EQ(result.refusal, GetParam().refusal);
  EXPECT_NE(result.refusalReason.find(GetParam().reason), std::string::npos)
      << result.refusalReason;
  EXPECT_TRUE(result.harmonics.empty());
}

using F = LabFixture;
using M = LinearityMeasurement;

// Runs until the run counts `turns` in its two directions together.
void RunFor(F& f, M& m, double turns) {
  f.Run(m, [&] { return m.TurnsSoFar().rising + m.TurnsSoFar().falling < turns; });
}

INSTANTIATE_TEST_SUITE_P(
    Linearity, LinearityRefuses,
    ::testing::Values(RefusalCase{"LessThanOneTurn",
                                  [](F& f, M& m) {
                                    f.Turn(kSpeed);
                                    f.Run(m, {}, 120);  // nine tenths of a turn
                                  },
                                  Refusal::LessThanOneTurn, "turned 0.89 turns"},
                      RefusalCase{"BackBeforeOneTurn",
                                  [](F& f, M& m) {
                                    f.Turn(kSpeed);
                                    RunFor(f, m, 0.8);
                                    f.ChangeSpeed(-kSpeed);
                                    f.Run(m, {}, ReadoutsFor(0.8));
                                  },
                                  Refusal::LessThanOneTurn, "at least one whole turn"},
                      RefusalCase{"TooFast",
                                  [](F& f, M& m) {
                                    f.Turn(1.0);  // 20 readouts a turn
                                    f.Run(m);
                                  },
                                  Refusal::TooFewReadoutsPerTurn,
                                  "slower than 0.62 turns a second"},
                      RefusalCase{"SpeedStepsUp",
                                  [](F& f, M& m) {
                                    f.Turn(kSpeed);
                                    RunFor(f, m, 1.5);
                                    f.ChangeSpeed(1.2 * kSpeed);
                                    f.Run(m);
                                  },
                                  Refusal::SpeedNotSteady, "not steady"},
                      RefusalCase{"MagnetStopsAWhile",
                                  [](F& f, M& m) {
                                    f.Turn(kSpeed);
                                    RunFor(f, m, 1.5);
                                    f.ChangeSpeed(0.0);
                                    f.Run(m, {}, 10);
                                    f.ChangeSpeed(kSpeed);
                                    f.Run(m);
                                  },
                                  Refusal::SpeedNotSteady, "not steady"},
                      RefusalCase{"MagnetTooFarForAMoment",
                                  [](F& f, M& m) {
                                    f.Turn(kSpeed);
                                    RunFor(f, m, 1.0);
                                    sim::MagnetState magnet = f.chip_->Magnet();
                                    magnet.distance = sim::MagnetDistance::TooFar;
                                    f.chip_->SetMagnet(magnet);
                                    f.Run(m, {}, 3);
                                    magnet = f.chip_->Magnet();
                                    magnet.distance = sim::MagnetDistance::InRange;
                                    f.chip_->SetMagnet(magnet);
                                    f.Run(m);
                                  },
                                  Refusal::MagnetNotInRange, "not in range in 3 of"},
                      RefusalCase{"NoReadout",
                                  [](F& f, M& m) {
                                    f.box_->SetSupply(false);
                                    f.Turn(kSpeed);
                                    f.Run(m, {}, 50);
                                  },
                                  Refusal::NoReadouts, "No readout"}),
    [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace orvexa::analysis::testing
