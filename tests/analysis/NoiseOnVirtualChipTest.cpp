// The noise measurement on the simulated chip at rest, read over the link
// every 50 ms.
#include <cmath>

#include "LabFixture.h"
#include "analysis/NoiseMeasurement.h"

namespace orvexa::analysis::testing {
namespace {

constexpr double kCountDegrees = 360.0 / 4096.0;

class NoiseRecovers : public LabFixture, public ::testing::WithParamInterface<double> {};

// The injected standard deviation within 10 % over the default 200 readouts.
TEST_P(NoiseRecovers, TheInjectedStandardDeviation) {
  const double deviation = GetParam();
  chip_->SetAngleError({.noiseCounts = deviation});
  Turn(0.0, 123.4);  // 1404.08 counts
  NoiseMeasurement measurement;
  Run(measurement);

  const NoiseResult result = measurement.Result();
  ASSERT_FALSE(result.Refused());
  EXPECT_EQ(result.samples, 200);
  EXPECT_EQ(result.failed, 0);
  EXPECT_NEAR(result.stdCounts, deviation, 0.1 * deviation);
  EXPECT_NEAR(result.stdDegrees, result.stdCounts * kCountDegrees, 1e-12);
  // The cut to whole counts takes half a count off on average.
  EXPECT_NEAR(result.meanCounts, 1404.08 - 0.5, 4.0 * deviation / std::sqrt(200.0) + 0.1);
  EXPECT_NEAR(result.durationSeconds, 199 * 0.05, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Noise, NoiseRecovers, ::testing::Values(0.5, 1.0, 2.0, 5.0, 10.0),
                         [](const auto& row) {
                           return "Counts" + std::to_string(static_cast<int>(row.param * 10));
                         });

// Readouts on both sides of the wrap are a few counts apart, not 4095.
TEST_F(LabFixture, NoiseAtZeroReadsAcrossTheWrapWithoutLookingLikeNoise) {
  chip_->SetAngleError({.noiseCounts = 3.0});
  Turn(0.0, 0.0);
  NoiseMeasurement measurement;
  Run(measurement);

  const NoiseResult result = measurement.Result();
  EXPECT_NEAR(result.stdCounts, 3.0, 0.3);
  EXPECT_LT(result.peakToPeakCounts, 30);
  EXPECT_LT(std::abs(std::remainder(result.meanCounts - 4095.5, 4096.0)), 1.0);
  ASSERT_FALSE(result.histogram.empty());
  EXPECT_GT(result.histogram.front().counts, 4000) << "the lowest reading is below the wrap";
  EXPECT_LT(result.histogram.back().counts, 100) << "the highest is above it";
  ASSERT_EQ(result.histogram.size(), static_cast<std::size_t>(result.peakToPeakCounts + 1));
  int total = 0;
  for (std::size_t i = 0; i < result.histogram.size(); ++i) {
    total += result.histogram[i].readouts;
    if (i > 0) {
      EXPECT_EQ(result.histogram[i].counts, (result.histogram[i - 1].counts + 1) % 4096);
    }
  }
  EXPECT_EQ(total, 200);
}

// A magnet that is not at rest gives no noise figures: the spread of its
// readings is its motion. The reason tells how far it moved.
TEST_F(LabFixture, NoiseRefusesAMagnetThatIsNotAtRest) {
  struct Case {
    const char* name;
    double turnsPerSecond;
    double stepDegrees;  // a bump halfway through the run
    const char* moved;
  };
  for (const Case& c : {Case{"turning", 0.25, 0.0, "The magnet moved 2.38 turns"},
                        Case{"turning back", -0.25, 0.0, "The magnet moved 2.37 turns"},
                        Case{"creeping", 0.002, 0.0, "The magnet moved 6.81° (78 counts"},
                        Case{"bumped", 0.0, 5.0, "The magnet moved 5.08° (58 counts"}}) {
    chip_->SetAngleError({.noiseCounts = 1.0});
    Turn(c.turnsPerSecond, 200.0);
    NoiseMeasurement measurement;
    Run(measurement, {}, 100);
    ChangeSpeed(c.turnsPerSecond);
    if (c.stepDegrees != 0.0) {
      Turn(0.0, chip_->Magnet().angleDegrees + c.stepDegrees);
    }
    Run(measurement);

    const NoiseResult result = measurement.Result();
    EXPECT_EQ(RefusalCode(result.refusal), "magnet_moved") << c.name;
    EXPECT_EQ(result.refusalReason.rfind(c.moved, 0), 0u) << c.name << ": " << result.refusalReason;
    EXPECT_NE(result.refusalReason.find("noise is measured with the magnet at rest"),
              std::string::npos);
    EXPECT_TRUE(result.histogram.empty()) << c.name << ": no figures";
    EXPECT_EQ(result.samples, 200) << c.name;
  }
}

// A long run at rest with much noise is not taken for a magnet that moved:
// the more blocks of readouts, the further noise alone spreads them.
TEST_F(LabFixture, ALongNoiseRunAtRestIsNotTakenForMotion) {
  chip_->SetAngleError({.noiseCounts = 8.0});
  Turn(0.0, 359.9);
  NoiseMeasurement measurement(20'000);
  Run(measurement);

  const NoiseResult result = measurement.Result();
  ASSERT_FALSE(result.Refused()) << result.refusalReason;
  EXPECT_NEAR(result.stdCounts, 8.0, 0.3);
}

TEST_F(LabFixture, NoiseLeavesFailedReadoutsOutAndCountsThem) {
  chip_->SetAngleError({.noiseCounts = 2.0});
  Turn(0.0, 90.0);
  box_->Faults().replyFault = sim::ReplyFault::Drop;
  box_->Faults().replyFaultCommand = 'V';
  box_->Faults().replyFaultCount = 7;
  NoiseMeasurement measurement;
  Run(measurement);

  const NoiseResult result = measurement.Result();
  EXPECT_EQ(measurement.Taken(), 200);
  EXPECT_EQ(result.failed, 7);
  EXPECT_EQ(result.samples, 193);
  EXPECT_NEAR(result.stdCounts, 2.0, 0.2);
}

TEST_F(LabFixture, NoiseWithEveryReadoutFailedRefuses) {
  box_->SetSupply(false);
  NoiseMeasurement measurement(20);
  Run(measurement);

  const NoiseResult result = measurement.Result();
  EXPECT_EQ(result.refusal, Refusal::NoReadouts);
  EXPECT_EQ(result.failed, 20);
  EXPECT_EQ(result.samples, 0);
}

TEST_F(LabFixture, NoiseReportsTheMagnetItSaw) {
  chip_->SetMagnet({.angleDegrees = 10.0, .distance = sim::MagnetDistance::TooFar});
  NoiseMeasurement measurement(40);
  Run(measurement);

  const NoiseResult result = measurement.Result();
  EXPECT_EQ(result.magnet.tooFar, 40);
  EXPECT_EQ(result.magnet.agcMax, 16);
  EXPECT_EQ(MagnetVerdict(result.magnet),
            "AGC at its upper limit: the magnet is too far (40 of 40 readouts)");
}

TEST_F(LabFixture, NoiseShowsItsProgressAndStopsTakingWhenComplete) {
  NoiseMeasurement measurement(200);
  Run(measurement, {}, 50);
  EXPECT_DOUBLE_EQ(measurement.Progress(), 0.25);
  EXPECT_FALSE(measurement.Complete());
  Run(measurement);
  EXPECT_TRUE(measurement.Complete());
  EXPECT_FALSE(measurement.Add(TakeReadout(link_)));
  EXPECT_EQ(measurement.Taken(), 200);
}

}  // namespace
}  // namespace orvexa::analysis::testing
