#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "PanelTestSupport.h"
#include "panel/LayeredImageView.h"

namespace orvexa::panel {
namespace {

using testing::Near;
using testing::PlainPicture;

const QColor kGround(128, 128, 128);
const QColor kRed(255, 0, 0);

// A needle-like bitmap of 41 x 11 pointing right from its centre pixel
// (20, 5): a red bar on rows 3 to 7 from the centre to the right edge,
// pure white everywhere else.
QImage BarBitmap() {
  QImage bitmap = PlainPicture(QSize(41, 11), Qt::white);
  for (int y = 3; y <= 7; ++y) {
    for (int x = 20; x < 41; ++x) {
      bitmap.setPixelColor(x, y, kRed);
    }
  }
  return bitmap;
}

// A 200 x 100 grey picture in a 400 x 400 view: scaled by 2 and moved 100
// pixels down, so picture point (px, py) lands on (2 px, 100 + 2 py).
class LayeredImageViewTest : public ::testing::Test {
 protected:
  LayeredImageViewTest() {
    view.resize(400, 400);
    view.setPicture(PlainPicture(QSize(200, 100), kGround));
    layer = view.addRotatingLayer();
    layer->setBitmap(BarBitmap());
    layer->setPivot(QPointF(20, 5));
    layer->setPlace(QPointF(100, 50));
    layer->makeWhiteTransparent();
  }

  QColor RenderedAt(int x, int y) { return view.grab().toImage().pixelColor(x, y); }

  LayeredImageView view;
  RotatingBitmapLayer* layer = nullptr;
};

TEST_F(LayeredImageViewTest, PictureIsFittedAndCentredWithTheWorkspaceAround) {
  EXPECT_EQ(view.pictureRect(), QRect(0, 100, 400, 200));
  layer->setVisible(false);
  const QRgb workspace = view.palette().color(QPalette::Dark).rgb();
  EXPECT_EQ(RenderedAt(10, 50).rgb(), workspace);
  EXPECT_EQ(RenderedAt(10, 350).rgb(), workspace);
  EXPECT_EQ(RenderedAt(10, 150), kGround);

  view.resize(300, 50);  // now the height limits: 100 x 50, 100 in from the left
  EXPECT_EQ(view.pictureRect(), QRect(100, 0, 100, 50));
  EXPECT_EQ(RenderedAt(50, 25).rgb(), workspace);
  EXPECT_EQ(RenderedAt(150, 10), kGround);
}

TEST_F(LayeredImageViewTest, WhiteIsTransparentAndTheRestIsDrawnAtItsPlace) {
  // Angle 0: the bar runs right from the picture's centre (200, 200).
  EXPECT_TRUE(Near(RenderedAt(204, 200), kRed, 2));
  EXPECT_TRUE(Near(RenderedAt(236, 200), kRed, 2));
  // White parts of the bitmap: above the bar and left of the centre.
  EXPECT_EQ(RenderedAt(230, 192), kGround);
  EXPECT_EQ(RenderedAt(180, 200), kGround);
}

TEST_F(LayeredImageViewTest, PositiveAnglesTurnCounterClockwiseAboutThePivot) {
  layer->setAngle(90.0f);
  EXPECT_TRUE(Near(RenderedAt(200, 170), kRed, 2));  // straight up
  EXPECT_EQ(RenderedAt(230, 200), kGround);
  layer->setAngle(-90.0f);
  EXPECT_TRUE(Near(RenderedAt(200, 230), kRed, 2));  // straight down
  layer->setAngle(45.0f);
  EXPECT_TRUE(Near(RenderedAt(221, 179), kRed, 2));  // up and right
}

TEST_F(LayeredImageViewTest, OpacityBlendsOverThePicture) {
  layer->setOpacity(190);
  const double a = 190 / 255.0;
  const QColor blended(qRound(255 * a + 128 * (1 - a)), qRound(128 * (1 - a)),
                       qRound(128 * (1 - a)));
  EXPECT_TRUE(Near(RenderedAt(226, 200), blended, 3)) << RenderedAt(226, 200).name().toStdString();
  layer->setOpacity(0);
  EXPECT_EQ(RenderedAt(226, 200), kGround);
}

TEST_F(LayeredImageViewTest, TheBitmapsBorderNeverShows) {
  // A bitmap with no white at all: only its one-pixel frame goes.
  layer->setBitmap(PlainPicture(QSize(41, 11), kRed));
  layer->makeWhiteTransparent();
  const QImage keyed = layer->bitmap();
  EXPECT_EQ(qAlpha(keyed.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(keyed.pixel(40, 5)), 0);
  EXPECT_EQ(qAlpha(keyed.pixel(20, 10)), 0);
  EXPECT_EQ(keyed.pixelColor(1, 1), kRed);
  // Bitmap row 0 spans view rows 190 and 191, row 1 rows 192 and 193.
  EXPECT_TRUE(Near(RenderedAt(220, 190), kGround, 2));
  EXPECT_TRUE(Near(RenderedAt(220, 193), kRed, 2));
}

TEST_F(LayeredImageViewTest, PointsThatAreNotExactlyWhiteStay) {
  QImage bitmap = PlainPicture(QSize(5, 5), Qt::white);
  bitmap.setPixelColor(2, 2, QColor(254, 255, 255));
  bitmap.setPixelColor(1, 2, QColor(255, 255, 255));
  layer->setBitmap(bitmap);
  layer->makeWhiteTransparent();
  EXPECT_EQ(qAlpha(layer->bitmap().pixel(2, 2)), 255);
  EXPECT_EQ(qAlpha(layer->bitmap().pixel(1, 2)), 0);
}

TEST_F(LayeredImageViewTest, TextIsWrittenIntoThePicture) {
  layer->setVisible(false);
  view.setPicture(PlainPicture(QSize(200, 100), Qt::white));
  view.drawText(QPoint(10, 10), QStringLiteral("180°"), 14);
  const QImage picture = view.picture();
  int dark = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (qGray(picture.pixel(x, y)) < 100) {
        ++dark;
        // The corner is the text's top left; 14 points is about 19 pixels.
        EXPECT_GE(x, 10);
        EXPECT_GE(y, 10);
        EXPECT_LT(y, 10 + 24);
      }
    }
  }
  EXPECT_GT(dark, 20);
  // Written into the picture, the text scales with it: picture (10, 10) is
  // view (20, 120), and the text there is twice as large.
  const QImage shown = view.grab().toImage();
  int shownDark = 0;
  for (int y = 120; y < 120 + 48; ++y) {
    for (int x = 20; x < 20 + 100; ++x) {
      shownDark += qGray(shown.pixel(x, y)) < 100 ? 1 : 0;
    }
  }
  EXPECT_GT(shownDark, 2 * dark);
}

// Records the areas the view is asked to repaint.
class PaintRecorder : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      painted += static_cast<QPaintEvent*>(event)->region();
    }
    return false;
  }
  QRegion painted;
};

TEST_F(LayeredImageViewTest, ATurnRepaintsOnlyWhereTheLayerWasAndIs) {
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QApplication::processEvents();
  PaintRecorder recorder;
  view.installEventFilter(&recorder);

  const QRect before = view.widgetBoundsOf(*layer);
  layer->setAngle(90.0f);
  const QRect after = view.widgetBoundsOf(*layer);
  QApplication::processEvents();
  ASSERT_FALSE(recorder.painted.isEmpty());
  EXPECT_TRUE(QRegion(before.united(after)).contains(recorder.painted.boundingRect()));
  EXPECT_FALSE(recorder.painted.contains(QPoint(20, 120)));

  // A hidden layer may turn without any repaint.
  layer->setVisible(false);
  QApplication::processEvents();
  recorder.painted = QRegion();
  layer->setAngle(10.0f);
  QApplication::processEvents();
  EXPECT_TRUE(recorder.painted.isEmpty());
}

int Area(const QRegion& region) {
  int area = 0;
  for (const QRect& rect : region) {
    area += rect.width() * rect.height();
  }
  return area;
}

TEST_F(LayeredImageViewTest, ATurnRepaintsLittleMoreThanTheNeedleItself) {
  // A long thin needle: a bar 101 x 3 from the centre of a 201 x 7 bitmap.
  QImage bitmap = PlainPicture(QSize(201, 7), Qt::white);
  for (int x = 100; x < 201; ++x) {
    for (int y = 2; y <= 4; ++y) {
      bitmap.setPixelColor(x, y, kRed);
    }
  }
  layer->setBitmap(bitmap);
  layer->setPivot(QPointF(100, 3));
  layer->makeWhiteTransparent();
  layer->setAngle(40.0f);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QApplication::processEvents();
  PaintRecorder recorder;
  view.installEventFilter(&recorder);

  const QRect before = view.widgetBoundsOf(*layer);
  layer->setAngle(45.0f);
  const QRect after = view.widgetBoundsOf(*layer);
  QApplication::processEvents();

  ASSERT_FALSE(recorder.painted.isEmpty());
  EXPECT_TRUE(QRegion(before.united(after)).contains(recorder.painted.boundingRect()));
  EXPECT_LT(Area(recorder.painted), Area(QRegion(before).united(after)) / 2);
}

// Pixels where what the window shows differs from a repaint of the whole
// view, but for rounding where the needle's edge was painted through a
// smaller clip; a stale needle would stand out by far more.
int StalePixels(LayeredImageView& view) {
  const QImage shown = view.screen()->grabWindow(view.winId()).toImage();
  const QImage whole = view.grab().toImage();
  if (shown.size() != whole.size()) {
    return -1;
  }
  int stale = 0;
  for (int y = 0; y < whole.height(); ++y) {
    for (int x = 0; x < whole.width(); ++x) {
      stale += Near(shown.pixelColor(x, y), whole.pixelColor(x, y), 4) ? 0 : 1;
    }
  }
  return stale;
}

TEST_F(LayeredImageViewTest, TurnsLeaveNothingOfTheNeedleBehind) {
  layer->setOpacity(190);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QApplication::processEvents();

  // Each turn repaints only its own area of what the window shows.
  for (float angle = 0.0f; angle < 400.0f; angle += 7.3f) {
    layer->setAngle(angle);
    QApplication::processEvents();
  }
  layer->setVisible(false);
  layer->setVisible(true);
  layer->setAngle(123.0f);
  QApplication::processEvents();
  EXPECT_EQ(StalePixels(view), 0);
}

TEST_F(LayeredImageViewTest, ATurnAfterAResizeLeavesNothingOfTheNeedleBehind) {
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  layer->setAngle(30.0f);
  QApplication::processEvents();
  // The needle now stands elsewhere in the widget: the next turn repaints
  // where it stands now, not where it stood before the resize.
  view.resize(300, 300);
  QApplication::processEvents();
  layer->setAngle(60.0f);
  QApplication::processEvents();
  EXPECT_EQ(StalePixels(view), 0);
}

TEST_F(LayeredImageViewTest, MouseIsReportedInWidgetPixels) {
  QSignalSpy downs(&view, &LayeredImageView::mouseDown);
  QSignalSpy moves(&view, &LayeredImageView::mouseMove);
  QTest::mousePress(&view, Qt::RightButton, Qt::ShiftModifier, QPoint(12, 34));
  ASSERT_EQ(downs.size(), 1);
  EXPECT_EQ(downs[0][0].value<Qt::MouseButton>(), Qt::RightButton);
  EXPECT_EQ(downs[0][1].value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
  EXPECT_EQ(downs[0][2].toInt(), 12);
  EXPECT_EQ(downs[0][3].toInt(), 34);

  QMouseEvent move(QEvent::MouseMove, QPointF(56, 78), view.mapToGlobal(QPointF(56, 78)),
                   Qt::NoButton, Qt::NoButton, Qt::ControlModifier);
  QApplication::sendEvent(&view, &move);
  ASSERT_EQ(moves.size(), 1);
  EXPECT_EQ(moves[0][0].value<Qt::KeyboardModifiers>(), Qt::ControlModifier);
  EXPECT_EQ(moves[0][1].toInt(), 56);
  EXPECT_EQ(moves[0][2].toInt(), 78);
}

}  // namespace
}  // namespace orvexa::panel
