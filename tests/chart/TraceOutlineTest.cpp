// A value of the readouts as pieces of line in pixels: broken where a
// readout failed, where the readouts paused and where the position passes
// 360/0; thinned to the extremes where readouts lie denser than pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ChartHistory.h"
#include "TraceOutline.h"

namespace orvexa::chart {
namespace {

double Degrees(const ChartSample& sample) {
  return sample.degrees;
}
double Agc(const ChartSample& sample) {
  return sample.agcPercent;
}

chip::ReadoutRecord Reading(double degrees, double agc = 50.0) {
  chip::ReadoutRecord record;
  record.valid = true;
  record.rawPosition = static_cast<std::uint16_t>(std::lround(degrees / 360.0 * 4096) % 4096);
  record.agcPercent = agc;
  return record;
}

// One pixel per 10 ms; values as they are, y growing upward for clarity.
const PixelMap kMap{100.0, 0.0, 1.0, 0.0};

class TraceOutlineTest : public ::testing::Test {
 protected:
  void Build(TraceOutline::Value value, bool wraps) {
    outline_.Build(history_.Samples(), 0, history_.Samples().size(), value, wraps, kMap);
  }
  // The points of piece `index`.
  std::vector<PixelPoint> Piece(std::size_t index) const {
    const auto& ends = outline_.PieceEnds();
    const std::size_t begin = index == 0 ? 0 : ends[index - 1];
    return {outline_.Points().begin() + static_cast<long>(begin),
            outline_.Points().begin() + static_cast<long>(ends[index])};
  }

  ChartHistory history_;
  TraceOutline outline_;
};

TEST_F(TraceOutlineTest, ThePositionLeavesAt360AndComesBackAt0WithNoLineAcross) {
  // Steps of 11.25 degrees, which the twelve bits hold exactly.
  history_.Add(Reading(337.5), 0.00);
  history_.Add(Reading(348.75), 0.05);
  history_.Add(Reading(0.0), 0.10);
  history_.Add(Reading(11.25), 0.15);
  Build(Degrees, true);
  ASSERT_EQ(outline_.PieceEnds().size(), 2u);
  const auto first = Piece(0);
  const auto second = Piece(1);
  // The crossing lies where the line reaches 360, at the time of the readout
  // of 0 degrees, as 348.75 to 360 is the whole step.
  EXPECT_EQ(first.back(), (PixelPoint{10.0, 360.0}));
  EXPECT_EQ(second.front(), (PixelPoint{10.0, 0.0}));
  EXPECT_EQ(second.back(), (PixelPoint{15.0, 11.25}));
  for (const auto& piece : {first, second}) {
    for (std::size_t i = 1; i < piece.size(); ++i) {
      EXPECT_LE(std::abs(piece[i].y - piece[i - 1].y), 20.0) << "a line across the plot";
    }
  }
}

TEST_F(TraceOutlineTest, OtherValuesAreNotWrapped) {
  history_.Add(Reading(350.0, 90.0), 0.00);
  history_.Add(Reading(10.0, 10.0), 0.05);
  Build(Agc, false);
  ASSERT_EQ(outline_.PieceEnds().size(), 1u);
  EXPECT_EQ(Piece(0), (std::vector<PixelPoint>{{0.0, 90.0}, {5.0, 10.0}}));
}

TEST_F(TraceOutlineTest, AFailedReadoutAndAPauseInTheReadoutsBreakTheLine) {
  history_.Add(Reading(11.25), 0.00);
  history_.Add(Reading(22.5), 0.05);
  history_.Add(chip::FailedReadout(0), 0.10);
  history_.Add(Reading(33.75), 0.15);
  history_.Add(Reading(45.0), 0.20);
  history_.Add(Reading(56.25), 5.00);
  Build(Degrees, true);
  ASSERT_EQ(outline_.PieceEnds().size(), 3u);
  EXPECT_EQ(Piece(0).size(), 2u);
  EXPECT_EQ(Piece(1).size(), 2u);
  // A readout with no other joined to it is a piece of its own, drawn as a
  // dot.
  EXPECT_EQ(Piece(2), (std::vector<PixelPoint>{{500.0, 56.25}}));
  // Nothing is drawn at the failed readout's time, least of all zero.
  for (const PixelPoint& point : outline_.Points()) {
    EXPECT_NE(point.y, 0.0);
  }
}

TEST_F(TraceOutlineTest, DenseReadoutsKeepTheirExtremesInEachPixelColumn) {
  // Ten readouts a pixel, going up and down within each column.
  for (int i = 0; i < 1000; ++i) {
    const double agc = (i % 10 == 3) ? 80.0 : (i % 10 == 7) ? 20.0 : 50.0;
    history_.Add(Reading(0.0, agc), i * 0.001);
  }
  Build(Agc, false);
  ASSERT_EQ(outline_.PieceEnds().size(), 1u);
  const auto& points = outline_.Points();
  EXPECT_LE(points.size(), 4u * 100);
  EXPECT_EQ(
      std::max_element(points.begin(), points.end(), [](auto& a, auto& b) { return a.y < b.y; })->y,
      80.0);
  EXPECT_EQ(
      std::min_element(points.begin(), points.end(), [](auto& a, auto& b) { return a.y < b.y; })->y,
      20.0);
  // In each column the high comes before the low, as it was read.
  EXPECT_EQ(points[1].y, 80.0);
  EXPECT_EQ(points[2].y, 20.0);
}

}  // namespace
}  // namespace orvexa::chart
