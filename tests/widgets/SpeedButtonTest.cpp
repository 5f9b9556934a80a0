/*
 * Drives a SpeedButton in a shown window with simulated mouse, enter and tooltip events, then
 * checks its down state, its signals and what it paints. The fixture gives each test a fresh
 * window and button, with a glyph strip of four plain colours. One pixel at the button's centre
 * therefore tells which glyph image was drawn. The same colour table paints the strip and supplies
 * the expected values, so its order must match SpeedButton's image constants.
 */
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QWidget>

#include <vector>

#include "widgets/SpeedButton.h"

namespace orvexa::widgets {
namespace {

// One plain colour per glyph image, in the strip's order: up, disabled,
// pressed, held down.
const std::vector<QColor> kImageColours = {Qt::red, Qt::gray, Qt::green, Qt::blue};

QPixmap ColourStrip() {
  QPixmap strip(4 * 16, 16);
  QPainter painter(&strip);
  for (int image = 0; image < 4; ++image) {
    painter.fillRect(image * 16, 0, 16, 16, kImageColours[static_cast<std::size_t>(image)]);
  }
  return strip;
}

class SpeedButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.resize(200, 100);
    button_ = new SpeedButton(&window_);
    button_->setGeometry(0, 0, 40, 36);
    button_->SetGlyph(ColourStrip());
    window_.show();
    // A fatal failure in SetUp makes googletest skip the test body.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  QColor CentreColour() const {
    // grab() renders the widget at once, so a state change shows without waiting for a repaint
    // event.
    return button_->grab().toImage().pixelColor(button_->rect().center());
  }

  QWidget window_;
  // Owned by window_, its Qt parent, so the fixture must not delete it.
  SpeedButton* button_ = nullptr;
};

TEST_F(SpeedButtonTest, AClickPutsItDownAndTheNextOneReleasesIt) {
  // The owner's handler picks its action by the state after the click.
  std::vector<bool> stateSeenByHandler;
  QObject::connect(button_, &SpeedButton::clicked,
                   [&] { stateSeenByHandler.push_back(button_->Down()); });
  // Starting down makes the first click a release, hence false before true in the recorded states.
  button_->SetDown(true);
  EXPECT_TRUE(button_->Down());

  QTest::mouseClick(button_, Qt::LeftButton);
  EXPECT_FALSE(button_->Down());
  QTest::mouseClick(button_, Qt::LeftButton);
  EXPECT_TRUE(button_->Down());

  EXPECT_EQ(stateSeenByHandler, (std::vector<bool>{false, true}));
}

TEST_F(SpeedButtonTest, SetDownRaisesNoClick) {
  QSignalSpy clicks(button_, &SpeedButton::clicked);
  button_->SetDown(true);
  button_->SetDown(false);
  button_->SetDown(false);
  EXPECT_FALSE(button_->Down());
  EXPECT_EQ(clicks.count(), 0);
}

TEST_F(SpeedButtonTest, ShowsTheGlyphImageOfItsState) {
  EXPECT_EQ(CentreColour(), kImageColours[SpeedButton::kUpImage]);

  button_->SetDown(true);
  EXPECT_EQ(CentreColour(), kImageColours[SpeedButton::kDownImage]);

  QTest::mousePress(button_, Qt::LeftButton);
  EXPECT_EQ(CentreColour(), kImageColours[SpeedButton::kPressedImage]);
  // Finishes the click begun above, so the mouse button is no longer held when the widget is
  // disabled.
  QTest::mouseRelease(button_, Qt::LeftButton);

  button_->setEnabled(false);
  EXPECT_EQ(CentreColour(), kImageColours[SpeedButton::kDisabledImage]);
}

TEST_F(SpeedButtonTest, TheHintSetOnMouseEnterIsTheOneShown) {
  QObject::connect(button_, &SpeedButton::mouseEntered, [&] {
    button_->setToolTip(button_->Down() ? "Hide settings" : "Show settings");
  });
  const QPoint inside = button_->rect().center();

  for (const bool down : {true, false}) {
    SCOPED_TRACE(down);
    button_->SetDown(down);
    QEnterEvent enter(inside, button_->mapTo(&window_, inside), button_->mapToGlobal(inside));
    // sendEvent delivers synchronously, so the handler has set the new hint before the tooltip
    // event asks for it.
    QCoreApplication::sendEvent(button_, &enter);
    QHelpEvent hint(QEvent::ToolTip, inside, button_->mapToGlobal(inside));
    QCoreApplication::sendEvent(button_, &hint);

    EXPECT_EQ(QToolTip::text(), down ? "Hide settings" : "Show settings");
    // QToolTip is shared by the whole application, so each pass dismisses its own hint.
    QToolTip::hideText();
  }
}

}  // namespace
}  // namespace orvexa::widgets
