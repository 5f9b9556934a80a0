/*
 * Exercises the analogue panel as a widget: its dial pictures, its two needles, the zero spot and
 * its behaviour as a window. The fixture writes plain faces into a scratch working directory
 * before it builds a hidden panel, so colours reveal which dial is drawn. Tests then switch modes,
 * turn needles or send mouse events, and check either the view's picture, which holds face and
 * labels, or a grab of the view, which adds the needles. The later groups build their own panel,
 * because they need other files in the folder or a real main window on screen.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLayout>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "PanelTestSupport.h"
#include "panel/AnaloguePanel.h"
#include "panel/DialRules.h"
#include "pictures/PictureNames.h"

namespace orvexa::panel {
namespace {

using testing::Near;
using testing::PlainPicture;
using testing::ScratchWorkingDirectory;

// The faces differ by 40 in red and blue, far beyond the tolerance of 3 used to compare them.
// Neither is grey, which the test of the stale panel relies on.
const QColor kPositionFace(200, 220, 240);
const QColor kTachoFace(240, 220, 200);

// Gives the expected sizes, so the tests hold no fixed numbers for the built-in pictures.
QImage CompiledPicture(const char* name) {
  return QImage(pictures::CompiledPicturePath(QString::fromLatin1(name)));
}

// ASSERT_TRUE needs a void function, and a failure leaves only this function; the caller carries
// on.
void Save(const QImage& image, const char* name) {
  ASSERT_TRUE(image.save(QString::fromLatin1(name)));
}

// Plain faces of their own colours in the working directory, so a test can
// tell which picture the panel shows; the needle stays the compiled one.
class AnaloguePanelTest : public ::testing::Test {
 protected:
  // The faces must be saved before the panel is built, as it loads its pictures then. A hidden
  // window is not laid out by itself, hence the explicit activate().
  void SetUp() override {
    Save(PlainPicture(QSize(600, 600), kPositionFace), pictures::kPositionFace);
    Save(PlainPicture(QSize(600, 600), kTachoFace), pictures::kTachoFace);
    panel = std::make_unique<TForm2>(nullptr);
    panel->resize(650, 674);
    panel->layout()->activate();
  }

  // The colour of the dial's centre, which tells the two plain faces apart.
  bool ShowsFace(QColor face) const {
    // (300, 300) is the middle of the 600 x 600 face, away from the labels. The picture does not
    // contain the needle layers, so the hub does not cover this pixel.
    return Near(panel->ImgView->picture().pixelColor(300, 300), face, 3);
  }

  // Makes the view `width` x `height` by sizing the window around it.
  void SizeView(int width, int height) {
    // The strip with the mode buttons lies below the view and takes its height from the window, so
    // it is added here.
    panel->resize(width, height + panel->Panel1->height());
    // A hidden window gets no resize event; lay it out now.
    panel->layout()->invalidate();
    panel->layout()->activate();
    ASSERT_EQ(panel->ImgView->size(), QSize(width, height));
  }

  // Sends the event straight to the view, which works on a hidden window and does not depend on
  // where the real pointer is.
  void MoveMouse(QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, panel->ImgView->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(panel->ImgView, &move);
  }

  // Declared before the panel, so the folder exists first and outlives it.
  ScratchWorkingDirectory folder;
  std::unique_ptr<TForm2> panel;
};

TEST_F(AnaloguePanelTest, StartsHiddenInPositionModeWithBothNeedlesSetUp) {
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(panel->windowTitle(), "Analogue panel");
  EXPECT_TRUE(panel->windowFlags().testFlag(Qt::Tool));
  // 674 pixels of window height less the 20 of the button strip leave 654 for the view.
  EXPECT_EQ(panel->ImgView->size(), QSize(650, 654));
  EXPECT_EQ(panel->Panel1->geometry(), QRect(0, 654, 650, 20));
  EXPECT_EQ(panel->RadioButton1->geometry(), QRect(3, 1, 62, 17));
  EXPECT_EQ(panel->RadioButton2->geometry(), QRect(71, 1, 66, 17));
  EXPECT_EQ(panel->RadioButton1->text(), "Position");
  EXPECT_EQ(panel->RadioButton2->text(), "Tacho");
  EXPECT_TRUE(panel->RadioButton1->isChecked());
  EXPECT_TRUE(ShowsFace(kPositionFace));

  const QSize needle = CompiledPicture(pictures::kNeedle).size();
  // The pivot is the centre of the middle pixel: a 21 x 9 needle would turn about (10, 4).
  const QPointF pivot((needle.width() - 1) / 2.0, (needle.height() - 1) / 2.0);
  struct Expected {
    RotatingBitmapLayer* layer;
    QPointF place;
    int opacity;
    bool visible;
  };
  // The places differ by half a pixel: 299.5 is (600 - 1) / 2 and 300 is 600 / 2. Only the needle
  // of the starting mode is visible.
  for (const Expected& e : {Expected{panel->PositionNeedle(), {299.5, 299.5}, 190, true},
                            Expected{panel->TachoNeedle(), {300, 300}, 150, false}}) {
    EXPECT_EQ(e.layer->pivot(), pivot);
    EXPECT_EQ(e.layer->place(), e.place);
    EXPECT_EQ(e.layer->opacity(), e.opacity);
    EXPECT_EQ(e.layer->isVisible(), e.visible);
    EXPECT_EQ(e.layer->angle(), 0.0f);
  }
}

TEST_F(AnaloguePanelTest, UpdateDialTurnsBothNeedlesTheHiddenOneToo) {
  // The position needle stands at 90 - 360 * 0.25 = 0 degrees, the tacho needle at 210 - 240 * 0.5
  // = 90.
  panel->UpdateDial(0.25, 0.5);
  EXPECT_EQ(panel->PositionNeedle()->angle(), 0.0f);
  EXPECT_EQ(panel->TachoNeedle()->angle(), 90.0f);
  panel->RadioButton2->setChecked(true);
  // Now the position needle is the hidden one, and it still moves to -90, so a mode switch shows a
  // current value.
  panel->UpdateDial(0.5, 1.0);
  EXPECT_EQ(panel->PositionNeedle()->angle(), -90.0f);
  EXPECT_EQ(panel->TachoNeedle()->angle(), -30.0f);
}

TEST_F(AnaloguePanelTest, ModeSwitchesSwapNeedlesAndRedrawTheDial) {
  panel->RadioButton2->setChecked(true);
  EXPECT_FALSE(panel->PositionNeedle()->isVisible());
  EXPECT_TRUE(panel->TachoNeedle()->isVisible());
  EXPECT_TRUE(ShowsFace(kTachoFace));

  // Checking the checked button again changes nothing: the labels still show
  // the full scale of the last drawing.
  const QImage drawn = panel->ImgView->picture();
  // Setting the range alone does not redraw the dial, and a button that is already checked sends
  // no signal, so the old labels stay.
  panel->SetTachoFullScale(2048.0);
  panel->RadioButton2->setChecked(true);
  EXPECT_EQ(panel->ImgView->picture(), drawn);

  // A real click takes the user's path, unlike setChecked() above.
  QTest::mouseClick(panel->RadioButton1, Qt::LeftButton);
  EXPECT_TRUE(panel->RadioButton1->isChecked());
  EXPECT_TRUE(panel->PositionNeedle()->isVisible());
  EXPECT_FALSE(panel->TachoNeedle()->isVisible());
  EXPECT_TRUE(ShowsFace(kPositionFace));
}

// The pixels of the picture that a label's text may cover.
QRect LabelBox(const ScaleLabel& label) {
  // The box starts at the label's top left corner. The rightmost corner on a 600 picture is x 505,
  // so 505 + 90 still fits inside.
  return QRect(label.corner, QSize(90, 26));
}

// The position face has a grey value of 216, so a limit of 100 lets only dark text count. bottom()
// and right() are the last pixels inside the box, hence <=.
bool HasInk(const QImage& picture, QRect box) {
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = box.left(); x <= box.right(); ++x) {
      if (qGray(picture.pixel(x, y)) < 100) {
        return true;
      }
    }
  }
  return false;
}

TEST_F(AnaloguePanelTest, LabelsAreWrittenIntoTheFreshDial) {
  const QImage position = panel->ImgView->picture();
  for (const ScaleLabel& label : PositionScaleLabels(QSize(600, 600))) {
    EXPECT_TRUE(HasInk(position, LabelBox(label))) << label.text.toStdString();
  }
  // The middle of the dial must stay free of text, which also shows that HasInk() does not answer
  // true for the bare face.
  EXPECT_FALSE(HasInk(position, QRect(200, 200, 200, 200)));

  // The tacho labels follow the range as it stands when the dial is drawn.
  panel->RadioButton2->setChecked(true);
  // No range has been set yet, so the labels read "0 Hz" throughout.
  const QImage unconfigured = panel->ImgView->picture();
  panel->RadioButton1->setChecked(true);
  panel->SetTachoFullScale(2048.0);
  // Draws the tacho dial directly, with the range just set, while the position button is still the
  // checked one.
  panel->SkalaJeTaho();
  const QImage configured = panel->ImgView->picture();
  const auto labels = TachoScaleLabels(QSize(600, 600), 2048.0);
  // The first label is "0 Hz" at either range, so its pixels agree; from the second on the texts
  // differ, such as "0 Hz" against "256 Hz".
  EXPECT_EQ(unconfigured.copy(LabelBox(labels[0])), configured.copy(LabelBox(labels[0])));
  for (std::size_t i = 1; i < labels.size(); ++i) {
    EXPECT_NE(unconfigured.copy(LabelBox(labels[i])), configured.copy(LabelBox(labels[i])))
        << labels[i].text.toStdString();
  }
}

TEST_F(AnaloguePanelTest, LeftClickOnTheZeroButtonInPositionModeAsksForZero) {
  SizeView(900, 500);  // the dial's square is 500, 200 in from the left
  QSignalSpy zero(panel.get(), &TForm2::zeroSpotClicked);
  // x is 200 + 250, the middle of the square, and y is about 0.706 of its side, inside the spot.
  const QPoint button(450, 353);

  QTest::mouseClick(panel->ImgView, Qt::RightButton, {}, button);
  QTest::mouseClick(panel->ImgView, Qt::MiddleButton, {}, button);
  // This x is only 100 pixels into the square, 0.2 of its side, while the spot begins near 0.4.
  QTest::mouseClick(panel->ImgView, Qt::LeftButton, {}, QPoint(300, 353));  // 0.6 of the view
  EXPECT_EQ(zero.size(), 0);
  // Modifier keys do not matter; only the left button does.
  QTest::mouseClick(panel->ImgView, Qt::LeftButton, Qt::ShiftModifier, button);
  EXPECT_EQ(zero.size(), 1);

  panel->RadioButton2->setChecked(true);
  // The same point in tacho mode adds no signal, so the count stays at 1.
  QTest::mouseClick(panel->ImgView, Qt::LeftButton, {}, button);
  EXPECT_EQ(zero.size(), 1);
}

TEST_F(AnaloguePanelTest, HandCursorOnlyOverTheZeroButtonInPositionMode) {
  SizeView(900, 500);
  MoveMouse(QPoint(450, 353));
  EXPECT_EQ(panel->ImgView->cursor().shape(), Qt::PointingHandCursor);
  // Still in the middle column, but at 0.4 of the height, above the spot. Leaving the spot has to
  // restore the arrow.
  MoveMouse(QPoint(450, 200));
  EXPECT_EQ(panel->ImgView->cursor().shape(), Qt::ArrowCursor);

  panel->RadioButton2->setChecked(true);
  MoveMouse(QPoint(450, 353));
  EXPECT_EQ(panel->ImgView->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(AnaloguePanelTest, NeedleWhiteIsTransparentAndTheNeedleIsDrawn) {
  // The compiled needle points right at angle 0; the dial is 600 on 650 x 654.
  panel->UpdateDial(0.25, 0.0);
  const QImage shown = panel->ImgView->grab().toImage();
  // The 600 pixel picture is scaled to 650, so points given on the picture are mapped before the
  // grab is read.
  const QTransform toView = panel->ImgView->pictureToWidget();
  const QPoint onShaft = toView.map(QPointF(300 + 100, 299.5)).toPoint();
  // 15 picture pixels above the shaft lies in the white part of the needle bitmap, where the face
  // has to show through unchanged.
  const QPoint besideShaft = toView.map(QPointF(300 + 100, 299.5 - 15)).toPoint();
  const QPoint besideHub = toView.map(QPointF(300 - 15, 299.5 - 15)).toPoint();
  // The needle is translucent, so the test asks only for a clear difference from the face, not for
  // a colour of its own.
  EXPECT_FALSE(Near(shown.pixelColor(onShaft), kPositionFace, 30));
  EXPECT_TRUE(Near(shown.pixelColor(besideShaft), kPositionFace, 3));
  EXPECT_TRUE(Near(shown.pixelColor(besideHub), kPositionFace, 3));

  // Turned to 6 o'clock, the shaft has left the 3 o'clock spot.
  panel->UpdateDial(0.5, 0.0);
  const QImage turned = panel->ImgView->grab().toImage();
  EXPECT_TRUE(Near(turned.pixelColor(onShaft), kPositionFace, 3));
  EXPECT_FALSE(
      Near(turned.pixelColor(toView.map(QPointF(299.5, 300 + 100)).toPoint()), kPositionFace, 30));
}

TEST_F(AnaloguePanelTest, AStalePanelGreysTheDialItsScaleAndTheNeedle) {
  panel->UpdateDial(0.25, 0.0);
  // A pixel is grey when red, green and blue are equal; one coloured pixel is enough for false.
  const auto greyOnly = [](const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor colour = image.pixelColor(x, y);
        if (colour.red() != colour.green() || colour.green() != colour.blue()) {
          return false;
        }
      }
    }
    return true;
  };
  const QImage live = panel->ImgView->grab().toImage();
  // Without colour in the live view, the check after SetStale() would prove nothing.
  ASSERT_FALSE(greyOnly(live));

  panel->SetStale(true);
  EXPECT_TRUE(panel->Stale());
  const QImage stale = panel->ImgView->grab().toImage();
  EXPECT_TRUE(greyOnly(stale));
  // The needle still shows where it stands, lighter than before.
  const QPoint onShaft = panel->ImgView->pictureToWidget().map(QPointF(300 + 100, 299.5)).toPoint();
  EXPECT_NE(stale.pixelColor(onShaft), stale.pixelColor(onShaft + QPoint(0, -15)));
  // A mode switch while stale draws the new dial greyed too.
  panel->RadioButton2->setChecked(true);
  EXPECT_TRUE(greyOnly(panel->ImgView->grab().toImage()));

  panel->RadioButton1->setChecked(true);
  panel->SetStale(false);
  // The mode and the needle angle are the same as at the first grab, so the images must match
  // exactly: greying leaves no trace.
  EXPECT_EQ(panel->ImgView->grab().toImage(), live);
}

TEST(AnaloguePanelPictures, MissingOrUnreadableFilesFallBackToTheCompiledOnes) {
  ScratchWorkingDirectory folder;
  {
    // The needle file is unreadable and both faces are missing, which covers the two cases at
    // once. The block closes the file, so its content is written out before the panel reads it.
    QFile garbage(QString::fromLatin1(pictures::kNeedle));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a picture");
  }
  TForm2 panel(nullptr);
  EXPECT_EQ(panel.ImgView->picture().size(), CompiledPicture(pictures::kPositionFace).size());
  EXPECT_EQ(panel.PositionNeedle()->bitmap().size(), CompiledPicture(pictures::kNeedle).size());
  panel.RadioButton2->setChecked(true);
  EXPECT_EQ(panel.ImgView->picture().size(), CompiledPicture(pictures::kTachoFace).size());
  EXPECT_FALSE(panel.ImgView->picture().isNull());
}

TEST(AnaloguePanelPictures, AReadableFileInTheWorkingDirectoryWins) {
  ScratchWorkingDirectory folder;
  ASSERT_TRUE(PlainPicture(QSize(300, 300), kPositionFace).save(pictures::kPositionFace));
  QImage needle = PlainPicture(QSize(21, 9), Qt::white);
  ASSERT_TRUE(needle.save(pictures::kNeedle));
  TForm2 panel(nullptr);
  EXPECT_EQ(panel.ImgView->picture().size(), QSize(300, 300));
  EXPECT_EQ(panel.PositionNeedle()->bitmap().size(), QSize(21, 9));
  // Place follows the face and pivot follows the needle: (300 - 1) / 2 = 149.5, and (21 - 1) / 2 =
  // 10 with (9 - 1) / 2 = 4.
  EXPECT_EQ(panel.PositionNeedle()->place(), QPointF(149.5, 149.5));
  EXPECT_EQ(panel.TachoNeedle()->pivot(), QPointF(10, 4));
}

TEST(AnaloguePanelWindow, CentredOverTheMainWindowOnlyTheFirstTime) {
  QWidget mainWindow;
  mainWindow.setGeometry(0, 0, 686, 500);
  mainWindow.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
  // As a child it is deleted with mainWindow, so the test must not delete it.
  auto* panel = new TForm2(&mainWindow);  // owned by the main window
  const QSize size(300, 200);             // small enough for every test screen
  panel->resize(size);
  panel->move(0, 0);  // a place set before the first show does not count
  panel->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
  const QPoint offset = panel->frameGeometry().center() - mainWindow.frameGeometry().center();
  // Two pixels of slack absorb the rounding when odd and even frame sizes are centred.
  EXPECT_LE(offset.manhattanLength(), 2);
  EXPECT_EQ(panel->size(), size);

  panel->hide();
  // From the second showing on, a place set while hidden is kept.
  panel->move(20, 30);
  panel->show();
  EXPECT_EQ(panel->pos(), QPoint(20, 30));
}

TEST(AnaloguePanelWindow, TheFirstPlaceLiesWhollyOnTheScreenOfTheMainWindow) {
  // The folded main window in the screen's top corner: centred over it, the
  // panel would reach above the screen (and, as designed, below a small one).
  QWidget mainWindow;
  mainWindow.setGeometry(0, 0, 686, 80);
  mainWindow.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
  const QRect screen = mainWindow.screen()->availableGeometry();
  auto* panel = new TForm2(&mainWindow);
  panel->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
  EXPECT_TRUE(screen.contains(panel->frameGeometry()))
      << panel->frameGeometry().top() << " " << panel->frameGeometry().bottom();
  // As near the middle of the main window as the screen allows.
  EXPECT_EQ(panel->frameGeometry().top(), screen.top());
  // Only x is compared with the main window, since the screen's top edge decides the height here.
  EXPECT_LE(std::abs(panel->frameGeometry().center().x() - mainWindow.frameGeometry().center().x()),
            2);
}

TEST(AnaloguePanelWindow, DeactivationReportsOnlyAHandOverWithinTheProgram) {
  QWidget mainWindow;
  mainWindow.show();
  auto* panel = new TForm2(&mainWindow);
  panel->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
  QSignalSpy deactivated(panel, &TForm2::deactivated);

  // The active window is set directly, so the result does not depend on the desktop's window
  // manager.
  QApplication::setActiveWindow(panel);
  QApplication::setActiveWindow(&mainWindow);
  EXPECT_EQ(deactivated.size(), 1);

  QApplication::setActiveWindow(panel);
  // No window of the program takes over, so nothing is reported and the count stays at 1.
  QApplication::setActiveWindow(nullptr);  // another program became active
  EXPECT_EQ(deactivated.size(), 1);
}

}  // namespace
}  // namespace orvexa::panel
