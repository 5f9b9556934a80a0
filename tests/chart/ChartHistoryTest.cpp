// The readouts the chart keeps: gaps, the speed's sign, the magnet status
// band, the bound on what is kept, and the sample under the cursor.
#include <gtest/gtest.h>

#include "chart/ChartHistory.h"
#include "chip/RegisterMap.h"

namespace orvexa::chart {
namespace {

chip::ReadoutRecord Reading(std::uint16_t rawPosition, double speedHz = 0.0,
                            std::uint16_t reg34 = 0) {
  chip::ReadoutRecord record;
  record.valid = true;
  record.rawPosition = rawPosition;
  record.speedHz = speedHz;
  record.agcPercent = 50.0;
  record.magnet = chip::MagnetStatusOf(reg34);
  return record;
}

constexpr std::uint16_t kDegrees90 = 1024;

TEST(ChartHistoryTest, AFailedReadoutOrAPauseInTheReadoutsStartsAfresh) {
  ChartHistory history;
  EXPECT_TRUE(history.Add(Reading(0), 100.00).afterGap);  // nothing before it
  EXPECT_FALSE(history.Add(Reading(10), 100.05).afterGap);
  const ChartSample& failed = history.Add(chip::FailedReadout(0), 100.10);
  EXPECT_FALSE(failed.valid);
  EXPECT_TRUE(history.Add(Reading(20), 100.15).afterGap);
  EXPECT_FALSE(history.Add(Reading(30), 100.15 + ChartHistory::kGapSeconds).afterGap);
  EXPECT_TRUE(history.Add(Reading(40), 102.0 + ChartHistory::kGapSeconds).afterGap);
}

TEST(ChartHistoryTest, AMarkBreaksTheLinesAndIsKeptWithTheReadoutsOfItsTime) {
  ChartHistory history(100, 1.0);
  history.Add(Reading(0), 10.00);
  history.AddMark(10.02, "Box ORX002 in place of ORX001");
  EXPECT_TRUE(history.Add(Reading(10), 10.05).afterGap);
  EXPECT_FALSE(history.Add(Reading(20), 10.10).afterGap);
  EXPECT_EQ(history.Runs().size(), 2u);
  ASSERT_EQ(history.Marks().size(), 1u);
  EXPECT_EQ(history.Marks()[0].label, "Box ORX002 in place of ORX001");
  history.Add(Reading(30), 11.01);
  EXPECT_EQ(history.Marks().size(), 1u);
  history.Add(Reading(40), 11.03);  // more than the span kept after it
  EXPECT_TRUE(history.Marks().empty());
}

TEST(ChartHistoryTest, TheSpeedTakesTheSignOfTheWayThePositionMoved) {
  ChartHistory history;
  history.Add(Reading(4090, 2.0), 0.00);
  EXPECT_EQ(history.Add(Reading(10, 2.0), 0.05).speedHz, 2.0);  // forward past 360
  EXPECT_EQ(history.Add(Reading(4000, 2.0), 0.10).speedHz, -2.0);
  // Standing still, and after a gap, the last way stays.
  EXPECT_EQ(history.Add(Reading(4000, 0.0), 0.15).speedHz, -0.0);
  EXPECT_EQ(history.Add(Reading(4000, 3.0), 5.00).speedHz, -3.0);
  EXPECT_EQ(history.Samples().back().direction, -1);
}

TEST(ChartHistoryTest, TheBandHasARunPerStatusAndHolesWhereReadoutsFailed) {
  ChartHistory history;
  history.Add(Reading(0), 1.0);
  history.Add(Reading(0), 1.1);
  history.Add(Reading(0, 0, chip::kMagnetTooFarBit), 1.2);
  history.Add(chip::FailedReadout(0), 1.3);
  history.Add(Reading(0, 0, chip::kMagnetTooFarBit), 1.4);
  history.Add(Reading(0, 0, chip::kMagnetTooFarBit | chip::kMagnetTooCloseBit), 1.5);
  const auto& runs = history.Runs();
  ASSERT_EQ(runs.size(), 4u);
  // In range up to the readout that found it too far, which starts the next.
  EXPECT_EQ(runs[0].band, MagnetBand::InRange);
  EXPECT_DOUBLE_EQ(runs[0].from, 1.0);
  EXPECT_DOUBLE_EQ(runs[0].to, 1.2);
  EXPECT_EQ(runs[1].band, MagnetBand::TooFar);
  EXPECT_DOUBLE_EQ(runs[1].to, 1.2);
  // The failed readout leaves a hole: the next run starts afresh.
  EXPECT_EQ(runs[2].band, MagnetBand::TooFar);
  EXPECT_DOUBLE_EQ(runs[2].from, 1.4);
  EXPECT_EQ(runs[3].band, MagnetBand::Error);
}

TEST(ChartHistoryTest, KeepsAtMostItsCapacityAndNothingOlderThanItsSpan) {
  ChartHistory history(5, 1.0);
  for (int i = 0; i < 8; ++i) {
    history.Add(Reading(static_cast<std::uint16_t>(i)), i * 0.1);
  }
  ASSERT_EQ(history.Samples().size(), 5u);
  EXPECT_DOUBLE_EQ(*history.OldestSeconds(), 0.3);
  history.Add(Reading(0), 2.0);  // a second and more after the rest
  EXPECT_EQ(history.Samples().size(), 1u);
  ASSERT_EQ(history.Runs().size(), 1u);
  EXPECT_DOUBLE_EQ(history.Runs().front().from, 2.0);
}

TEST(ChartHistoryTest, TheFullHourAtTwentyReadoutsASecondIsKept) {
  ChartHistory history;
  const int readouts = 3600 * 20 + 500;
  for (int i = 0; i < readouts; ++i) {
    history.Add(Reading(kDegrees90), i * 0.05);
  }
  EXPECT_EQ(history.Samples().size(), ChartHistory::kCapacity);
  EXPECT_EQ(history.Runs().size(), 1u);
}

TEST(ChartHistoryTest, TheCursorFindsTheNearestSample) {
  ChartHistory history;
  EXPECT_EQ(history.Nearest(1.0), nullptr);
  history.Add(Reading(0), 1.0);
  history.Add(Reading(kDegrees90), 2.0);
  EXPECT_DOUBLE_EQ(history.Nearest(0.0)->seconds, 1.0);
  EXPECT_DOUBLE_EQ(history.Nearest(1.4)->seconds, 1.0);
  EXPECT_DOUBLE_EQ(history.Nearest(1.6)->seconds, 2.0);
  EXPECT_DOUBLE_EQ(history.Nearest(9.0)->degrees, 90.0);
}

}  // namespace
}  // namespace orvexa::chart
