// The position as an angle: which way the magnet turned between readouts,
// and where the trace passes 360/0.
#include <gtest/gtest.h>

#include "chart/PositionWrap.h"

namespace orvexa::chart {
namespace {

TEST(TurningTest, TheShortTurnStaysWithinHalfATurn) {
  EXPECT_DOUBLE_EQ(ShortestTurn(350, 10), 20);
  EXPECT_DOUBLE_EQ(ShortestTurn(10, 350), -20);
  EXPECT_DOUBLE_EQ(ShortestTurn(0, 180), 180);
  EXPECT_DOUBLE_EQ(ShortestTurn(180, 0), 180);
  EXPECT_DOUBLE_EQ(ShortestTurn(90, 90), 0);
}

struct DirectionCase {
  const char* what;
  double from, to, speedHz, seconds;
  int previous;
  int expected;
};

class DirectionTest : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(DirectionTest, IsTheWayWhoseExpectedEndLiesNearer) {
  const DirectionCase& c = GetParam();
  EXPECT_EQ(DirectionOfTurn(c.from, c.to, c.speedHz, c.seconds, c.previous), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirectionTest,
    ::testing::Values(
        DirectionCase{"slowly forward past 360", 355, 3, 0.5, 0.05, -1, 1},
        DirectionCase{"slowly backward past 0", 3, 355, 0.5, 0.05, 1, -1},
        // 12 Hz read every 50 ms is 216 degrees forward, which the short way
        // round would take for 144 backward.
        DirectionCase{"fast forward, more than half a turn", 10, 226, 12, 0.05, -1, 1},
        DirectionCase{"fast backward, more than half a turn", 226, 10, 12, 0.05, 1, -1},
        // A speed below the chip's resolution reads zero.
        DirectionCase{"speed read as zero", 100, 104.5, 0, 0.05, -1, 1},
        DirectionCase{"standing still keeps the last way", 100, 100, 0, 0.05, -1, -1},
        // Exactly half a turn between readouts: both ways end at the same
        // place.
        DirectionCase{"half a turn keeps the last way", 0, 179, 10, 0.05, -1, -1},
        // At 600 Hz a millisecond more or less is a fifth of a turn.
        DirectionCase{"too fast to tell keeps the last way", 0, 90, 600, 0.05, 1, 1},
        DirectionCase{"too fast to tell keeps the last way back", 0, 270, 600, 0.05, -1, -1}),
    [](const auto& row) { return "Case" + std::to_string(row.index); });

TEST(TurningTest, ATraceTurningForwardLeavesAt360AndComesBackAt0) {
  const auto crossing = CrossingOfWrap(10.0, 350.0, 10.1, 10.0, 1);
  ASSERT_TRUE(crossing);
  EXPECT_DOUBLE_EQ(crossing->seconds, 10.05);  // halfway: 10 of 20 degrees
  EXPECT_EQ(crossing->leftAt, 360.0);
  EXPECT_EQ(crossing->enteredAt, 0.0);
}

TEST(TurningTest, ATraceTurningBackwardLeavesAt0AndComesBackAt360) {
  const auto crossing = CrossingOfWrap(10.0, 5.0, 10.1, 345.0, -1);
  ASSERT_TRUE(crossing);
  EXPECT_DOUBLE_EQ(crossing->seconds, 10.025);  // 5 of 20 degrees
  EXPECT_EQ(crossing->leftAt, 0.0);
  EXPECT_EQ(crossing->enteredAt, 360.0);
}

TEST(TurningTest, TheWayTakenDecidesWhetherTheTracePasses360) {
  // 10 to 226 forward does not pass 360/0; backward it does.
  EXPECT_FALSE(CrossingOfWrap(0, 10, 1, 226, 1));
  EXPECT_TRUE(CrossingOfWrap(0, 10, 1, 226, -1));
  EXPECT_FALSE(CrossingOfWrap(0, 100, 1, 100, 1));
  EXPECT_FALSE(CrossingOfWrap(0, 100, 1, 90, -1));
}

}  // namespace
}  // namespace orvexa::chart
