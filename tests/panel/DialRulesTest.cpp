/*
 * Pins down the arithmetic of the dial without building a window: needle angles, label texts,
 * label corners and the zero spot. The functions depend on their arguments alone, so the tests are
 * plain tables of input and expected result. Angles count counter-clockwise from 3 o'clock for the
 * needles, but clockwise from 12 o'clock for the labels.
 */
#include <gtest/gtest.h>

#include "panel/DialRules.h"

namespace orvexa::panel {
namespace {

// A full turn of position runs clockwise from 90 degrees, so 0.75 gives 90 - 270 = -180. The angle
// is not wrapped into a range. The tacho needle covers 240 degrees: 210 - 240 * 1.0 = -30.
TEST(NeedleAngles, FollowTheFractionsOfFullScale) {
  struct Case {
    double fraction;
    float position;  // 12, 3, 6 and 9 o'clock
  };
  for (const Case& c : {Case{0.0, 90.0f}, Case{0.25, 0.0f}, Case{0.5, -90.0f}, Case{0.75, -180.0f},
                        Case{4095.0 / 4096, -269.912109375f}}) {
    EXPECT_FLOAT_EQ(PositionNeedleAngle(c.fraction), c.position) << c.fraction;
  }
  struct TachoCase {
    double fraction;
    float tacho;  // 8, 12 and 4 o'clock, and just short of 4
  };
  for (const TachoCase& c : {TachoCase{0.0, 210.0f}, TachoCase{0.5, 90.0f}, TachoCase{1.0, -30.0f},
                             TachoCase{1023.0 / 1024, -29.765625f}}) {
    EXPECT_FLOAT_EQ(TachoNeedleAngle(c.fraction), c.tacho) << c.fraction;
  }
}

// The texts go up in steps of 45 degrees. Numbers below 100 carry two leading spaces, which are
// part of the expected text.
TEST(ScaleLabels, PositionTextsPadShortNumbers) {
  const QString expected[] = {"  0°", "  45°", "  90°", "135°", "180°", "225°", "270°", "315°"};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(PositionLabelText(i), expected[i]) << i;
  }
}

TEST(ScaleLabels, TachoTextsFollowTheFullScale) {
  const QString full[] = {"0 Hz",    "256 Hz",  "512 Hz",  "768 Hz", "1024 Hz",
                          "1280 Hz", "1536 Hz", "1792 Hz", "2048 Hz"};
  const QString smallest[] = {"0 Hz",  "2 Hz",  "4 Hz",  "6 Hz", "8 Hz",
                              "10 Hz", "12 Hz", "14 Hz", "16 Hz"};
  // Label i shows i eighths of the full scale: 3 * 2048 / 8 = 768 and 3 * 16 / 8 = 6.
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(TachoLabelText(i, 2048.0), full[i]) << i;
    EXPECT_EQ(TachoLabelText(i, 16.0), smallest[i]) << i;
  }
  // Before any configuration has been shown the full scale is 0.
  const auto labels = TachoScaleLabels(QSize(600, 600), 0.0);
  ASSERT_EQ(labels.size(), 9u);
  for (const ScaleLabel& label : labels) {
    EXPECT_EQ(label.text, "0 Hz");
  }
}

TEST(ScaleLabels, CornersOnASquareOf600) {
  // The corner lies 20 left of and 14 above a point on a circle of 3/8 of the size. At 12 o'clock
  // that point is (300, 300 - 225), which gives (280, 61).
  const QPoint position[] = {{280, 61},  {439, 127}, {505, 286}, {439, 445},
                             {280, 511}, {121, 445}, {55, 286},  {121, 127}};
  const auto positionLabels = PositionScaleLabels(QSize(600, 600));
  ASSERT_EQ(positionLabels.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(positionLabels[i].corner, position[i]) << i;
  }
  // 8 o'clock through 12 to 4 o'clock. Several coordinates are exact halves
  // (412.5, 187.5) and go to the even neighbour.
  const QPoint tacho[] = {{85, 398}, {55, 286},  {85, 174},  {168, 91}, {280, 61},
                          {392, 91}, {475, 174}, {505, 286}, {475, 398}};
  const auto tachoLabels = TachoScaleLabels(QSize(600, 600), 2048.0);
  ASSERT_EQ(tachoLabels.size(), 9u);
  for (std::size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(tachoLabels[i].corner, tacho[i]) << i;
  }
}

// The point is rounded before the offset is taken off: 300.5 becomes 300 and gives 280, while
// 301.5 becomes 302 and gives 282. Ordinary rounding up would give 281 for the first.
TEST(ScaleLabels, CornersOnOddSizesRoundHalvesToEven) {
  struct Case {
    double clockDegrees;
    QSize picture;
    QPoint corner;
  };
  const Case cases[] = {
      {0, {601, 601}, {280, 61}},     // x 300.5 -> 300
      {0, {603, 603}, {282, 61}},     // x 301.5 -> 302
      {270, {601, 601}, {55, 286}},   // y 300.5 -> 300
      {270, {603, 603}, {55, 288}},   // y 301.5 -> 302
      {90, {601, 599}, {506, 286}},   // width and height apart: x 525.875, y 299.5 -> 300
      {180, {601, 599}, {280, 510}},  // y 524.125
      {-60, {600, 599}, {85, 173}},   // y 187.1875
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleLabelCorner(c.clockDegrees, c.picture), c.corner)
        << c.clockDegrees << " on " << c.picture.width() << "x" << c.picture.height();
  }
}

// On a side of 1000 the bounds are 397 and 602 across and 681 and 733 down, themselves outside.
// For a 1600 x 1000 view x is first reduced by (1600 - 1000) / 2 = 300, so 698 counts as 398 and
// is on the spot.
TEST(ZeroSpot, BoundsAreExcludedAndMeasuredInTheCentredSquare) {
  struct Case {
    int width, height, x, y;
    bool on;
  };
  const Case cases[] = {
      // A square view of 1000: the bounds fall on whole pixels.
      {1000, 1000, 500, 700, true},
      {1000, 1000, 397, 700, false},
      {1000, 1000, 398, 700, true},
      {1000, 1000, 601, 700, true},
      {1000, 1000, 602, 700, false},
      {1000, 1000, 500, 681, false},
      {1000, 1000, 500, 682, true},
      {1000, 1000, 500, 732, true},
      {1000, 1000, 500, 733, false},
      // Wider than high: the square starts 300 pixels in from the left.
      {1600, 1000, 697, 700, false},
      {1600, 1000, 698, 700, true},
      {1600, 1000, 500, 700, false},
      {1600, 1000, 901, 700, true},
      // Higher than wide: the square starts 300 pixels down.
      {1000, 1600, 500, 981, false},
      {1000, 1600, 500, 982, true},
      {1000, 1600, 500, 700, false},
      // Nothing to click on.
      {0, 0, 0, 0, false},
      {0, 500, 0, 350, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsOnZeroSpot(c.width, c.height, c.x, c.y), c.on)
        << c.width << "x" << c.height << " at " << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace orvexa::panel
