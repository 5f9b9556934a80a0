// The readouts as lines in pixels, made in one pass for the three plots:
// broken where a readout failed, where the readouts paused and where the
// position passes 360/0; thinned to the extremes where readouts lie denser
// than pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "chart/ChartHistory.h"
#include "chart/ChartTraces.h"

namespace orvexa::chart {
namespace {

chip::ReadoutRecord Reading(double degrees, double agc = 50.0, double speedHz = 0.0) {
  chip::ReadoutRecord record;
  record.valid = true;
  record.rawPosition = static_cast<std::uint16_t>(std::lround(degrees / 360.0 * 4096) % 4096);
  record.agcPercent = agc;
  record.speedHz = speedHz;
  return record;
}

// One pixel per 10 ms.
constexpr double kPixelsASecond = 100.0;

class ChartTracesTest : public ::testing::Test {
 protected:
  void Build() { traces_.Build(history_.Samples(), kPixelsASecond, 0.0); }
  // The points of piece `index` of `outline`.
  static std::vector<TracePoint> Piece(const TraceOutline& outline, std::size_t index) {
    const auto& ends = outline.PieceEnds();
    const std::size_t begin = index == 0 ? 0 : ends[index - 1];
    return {outline.Points().begin() + static_cast<long>(begin),
            outline.Points().begin() + static_cast<long>(ends[index])};
  }

  ChartHistory history_;
  ChartTraces traces_;
};

TEST_F(ChartTracesTest, ThePositionLeavesAt360AndComesBackAt0WithNoLineAcross) {
  // Steps of 11.25 degrees, which the twelve bits hold exactly.
  history_.Add(Reading(337.5), 0.00);
  history_.Add(Reading(348.75), 0.05);
  history_.Add(Reading(0.0), 0.10);
  history_.Add(Reading(11.25), 0.15);
  Build();
  const TraceOutline& position = traces_.position;
  ASSERT_EQ(position.PieceEnds().size(), 2u);
  const auto first = Piece(position, 0);
  const auto second = Piece(position, 1);
  // The crossing lies where the line reaches 360, at the time of the readout
  // of 0 degrees, as 348.75 to 360 is the whole step.
  EXPECT_EQ(first.back(), (TracePoint{10.0, 360.0}));
  EXPECT_EQ(second.front(), (TracePoint{10.0, 0.0}));
  EXPECT_EQ(second.back(), (TracePoint{15.0, 11.25}));
  for (const auto& piece : {first, second}) {
    for (std::size_t i = 1; i < piece.size(); ++i) {
      EXPECT_LE(std::abs(piece[i].y - piece[i - 1].y), 20.0) << "a line across the plot";
    }
  }
  // The other values are not wrapped.
  EXPECT_EQ(traces_.agc.PieceEnds().size(), 1u);
}

TEST_F(ChartTracesTest, AFastMagnetIsDrawnTheWayItTurned) {
  // 12 Hz read every 50 ms: 216 degrees forward each time, which the short
  // way round would draw as 144 backward.
  history_.Add(Reading(0.0, 50.0, 12.0), 0.00);
  history_.Add(Reading(216.0, 50.0, 12.0), 0.05);
  history_.Add(Reading(72.0, 50.0, 12.0), 0.10);
  Build();
  const TraceOutline& position = traces_.position;
  ASSERT_EQ(position.PieceEnds().size(), 2u);
  EXPECT_EQ(Piece(position, 0).back().y, 360.0);
  EXPECT_EQ(Piece(position, 1).front().y, 0.0);
  EXPECT_EQ(traces_.lowestSpeed, 12.0);
  EXPECT_EQ(traces_.highestSpeed, 12.0);
}

TEST_F(ChartTracesTest, AFailedReadoutAndAPauseInTheReadoutsBreakEveryLine) {
  history_.Add(Reading(11.25), 0.00);
  history_.Add(Reading(22.5), 0.05);
  history_.Add(chip::FailedReadout(0), 0.10);
  history_.Add(Reading(33.75), 0.15);
  history_.Add(Reading(45.0), 0.20);
  history_.Add(Reading(56.25), 5.00);
  Build();
  for (const TraceOutline* trace : {&traces_.position, &traces_.speed, &traces_.agc}) {
    ASSERT_EQ(trace->PieceEnds().size(), 3u);
    EXPECT_EQ(Piece(*trace, 0).size(), 2u);
    EXPECT_EQ(Piece(*trace, 1).size(), 2u);
    // A readout with no other joined to it is a piece of its own, a dot.
    EXPECT_EQ(Piece(*trace, 2).size(), 1u);
  }
  EXPECT_EQ(Piece(traces_.position, 2), (std::vector<TracePoint>{{500.0, 56.25}}));
  // Nothing is drawn at the failed readout's time, least of all zero.
  for (const TracePoint& point : traces_.position.Points()) {
    EXPECT_NE(point.y, 0.0);
  }
}

TEST_F(ChartTracesTest, DenseReadoutsKeepTheirExtremesInEachPixelColumn) {
  // Ten readouts a pixel, going up and down within each column.
  for (int i = 0; i < 1000; ++i) {
    const double agc = (i % 10 == 3) ? 80.0 : (i % 10 == 7) ? 20.0 : 50.0;
    history_.Add(Reading(0.0, agc), i * 0.001);
  }
  Build();
  ASSERT_EQ(traces_.agc.PieceEnds().size(), 1u);
  const auto& points = traces_.agc.Points();
  EXPECT_LE(points.size(), 4u * 100);
  const auto byValue = [](const TracePoint& a, const TracePoint& b) { return a.y < b.y; };
  EXPECT_EQ(std::max_element(points.begin(), points.end(), byValue)->y, 80.0);
  EXPECT_EQ(std::min_element(points.begin(), points.end(), byValue)->y, 20.0);
  // In each column the high comes before the low, as it was read.
  EXPECT_EQ(points[1].y, 80.0);
  EXPECT_EQ(points[2].y, 20.0);
}

}  // namespace
}  // namespace orvexa::chart
