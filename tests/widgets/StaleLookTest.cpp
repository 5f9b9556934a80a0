// How values that are no longer current are drawn: the readout labels'
// colours and the greyed pictures.
#include <gtest/gtest.h>

#include <QPainter>

#include "widgets/ReadoutLabel.h"
#include "widgets/StaleLook.h"

namespace orvexa::widgets {
namespace {

TEST(StaleLookTest, AReadoutLabelIsBlueRedWhenFlaggedAndGreyWhileStale) {
  struct Case {
    bool flagged;
    bool stale;
    QColor colour;
  };
  const Case cases[] = {
      {false, false, QColor(0, 0, 255)},
      {true, false, QColor(255, 0, 0)},
      {false, true, StaleTextColour()},
      {true, true, StaleTextColour()},
  };
  ReadoutLabel label("....");
  EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 255));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.flagged) + " " + std::to_string(c.stale));
    label.SetFlagged(c.flagged);
    label.SetStale(c.stale);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), c.colour);
  }
  // The flag set while stale shows once the value is current again.
  label.SetStale(true);
  label.SetFlagged(true);
  label.SetStale(false);
  EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST(StaleLookTest, AGreyedPictureHasNoColourAndNothingDarkerThanMidGrey) {
  QImage picture(40, 20, QImage::Format_RGB32);
  QPainter painter(&picture);
  painter.fillRect(0, 0, 20, 20, QColor(255, 0, 0));
  painter.fillRect(20, 0, 20, 20, Qt::black);
  painter.end();

  const QImage greyed = Greyed(picture);
  ASSERT_EQ(greyed.size(), picture.size());
  for (int y = 0; y < greyed.height(); ++y) {
    for (int x = 0; x < greyed.width(); ++x) {
      const QColor colour = greyed.pixelColor(x, y);
      ASSERT_EQ(colour.red(), colour.green()) << x << "," << y;
      ASSERT_EQ(colour.green(), colour.blue()) << x << "," << y;
      ASSERT_GE(colour.red(), 100) << x << "," << y;
    }
  }
  // Still a drawing: what was darker stays darker.
  EXPECT_LT(greyed.pixelColor(30, 10).red(), greyed.pixelColor(10, 10).red());
}

}  // namespace
}  // namespace orvexa::widgets
