// The Chart window on its own: it follows the readouts over the chosen span,
// breaks its lines where readouts failed, pauses without losing readouts,
// greys what is no longer current and shows the values under the mouse.
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <fstream>

#include "ChartFixture.h"
#include "chart/ChartCursor.h"
#include "chart/MagnetBandPlot.h"
#include "chart/TracePlot.h"
#include "widgets/StaleLook.h"

namespace orvexa::chart::testing {
namespace {

// Feeds readouts to a real Chart window through the fixture's Read and ReadFailed, then checks
// what came of them: the samples kept, the range of the time axis, the text of the labels and, for
// the position trace and the band, the colours of the drawn pixels. A Read moves the clock on 50
// ms, so a number of readouts is also a length of time: 200 fill the 10 s span. Tests that look at
// outlines, pixels or columns call Draw first, and ColumnOf turns a sample's time into the place
// to look at or point to.
class ChartWindowTest : public ChartFixture {
 protected:
  QCPRange Shown() const { return window_->Plot->TimeRange(); }
  void ExpectShownUpToNewest(int spanSeconds) const {
    EXPECT_DOUBLE_EQ(Shown().upper, Newest());
    EXPECT_DOUBLE_EQ(Shown().size(), spanSeconds);
  }
  // Replots at once instead of leaving it to the event loop, so that the outlines, the pixels and
  // the axis ColumnOf converts with belong to the readouts made so far.
  void Draw() { window_->Plot->replot(QCustomPlot::rpImmediateRefresh); }
  // The pixel column of a time in the plots.
  int ColumnOf(double seconds) const {
    return static_cast<int>(window_->Plot->TimeAxis()->coordToPixel(seconds));
  }
  void Send(QEvent::Type type, QPointF at) {
    QMouseEvent event(type, at, window_->Plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window_->Plot, &event);
  }
  // A step is one notch of the wheel, 120 in Qt's angle delta. Positive steps turn it away from
  // the user, which zooms in here.
  void Wheel(QPointF at, int steps) {
    QWheelEvent event(at, window_->Plot->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window_->Plot, &event);
  }
};

TEST_F(ChartWindowTest, FollowsTheNewestReadoutOverTheChosenSpan) {
  ShowWindow();
  EXPECT_EQ(window_->SpanSeconds(), 60);
  for (int i = 0; i < 20; ++i) {
    Read(static_cast<std::uint16_t>(i * 100));
  }
  EXPECT_EQ(window_->History().Samples().size(), 20u);
  ExpectShownUpToNewest(60);
  // The last readout is 19 * 100 = 1900 of 4096, and 1900 / 4096 * 360 = 166.99 degrees.
  EXPECT_TRUE(window_->LblValues->text().contains("166.99°"))
      << window_->LblValues->text().toStdString();

  // The 60 s entry comes last because it is the span at the start: chosen first, it would change
  // nothing and so prove nothing.
  const std::pair<int, int> spans[] = {{0, 10}, {2, 600}, {3, 3600}, {1, 60}};
  for (const auto& [index, seconds] : spans) {
    window_->CbSpan->setCurrentIndex(index);
    Read(0);
    ExpectShownUpToNewest(seconds);
  }
}

TEST_F(ChartWindowTest, HiddenItKeepsTheReadoutsAndCatchesUpWhenShown) {
  for (int i = 0; i < 10; ++i) {
    Read(kQuarterTurn);
  }
  EXPECT_EQ(window_->History().Samples().size(), 10u);
  // No readout follows the showing, so the range and the text can only come from what was kept
  // while hidden.
  ShowWindow();
  ExpectShownUpToNewest(60);
  EXPECT_TRUE(window_->LblValues->text().contains("90.00°"))
      << window_->LblValues->text().toStdString();
}

TEST_F(ChartWindowTest, PauseStopsThePlotsWhileTheReadoutsGoOnBeingKept) {
  ShowWindow();
  Read(kQuarterTurn);
  window_->BtnPause->click();
  const QCPRange paused = Shown();
  // These are 2 s of readouts; plots still following them would have moved their upper end by as
  // much.
  for (int i = 0; i < 40; ++i) {
    Read(kQuarterTurn);
  }
  EXPECT_EQ(Shown(), paused);
  EXPECT_EQ(window_->History().Samples().size(), 41u);

  // Going on has to catch up by the click alone, without waiting for another readout.
  window_->BtnPause->click();
  ExpectShownUpToNewest(60);
}

TEST_F(ChartWindowTest, TheTimeAxisZoomsWithTheWheelOnlyWhilePaused) {
  ShowWindow();
  Read(kQuarterTurn);
  const QPointF middle(window_->Plot->width() / 2.0, window_->Plot->height() / 2.0);
  const QCPRange live = Shown();
  Wheel(middle, 2);
  EXPECT_EQ(Shown(), live);

  window_->BtnPause->click();
  Wheel(middle, 2);
  EXPECT_LT(Shown().size(), 60.0);
  // Every plot shows the same span.
  for (QCPAxisRect* rect : window_->Plot->Rects()) {
    EXPECT_EQ(rect->axis(QCPAxis::atBottom)->range(), Shown());
  }
}

TEST_F(ChartWindowTest, FollowingTheReadoutsItRedrawsOnceTheyMovedAPixel) {
  ShowWindow();
  window_->CbSpan->setCurrentIndex(3);  // 1 h: a pixel is several seconds
  Read(kQuarterTurn);
  // Lets the redraws for the new span and the first readout happen before the spy starts to count.
  QCoreApplication::processEvents();
  QSignalSpy redraws(window_->Plot, &QCustomPlot::afterReplot);
  for (int i = 0; i < 4; ++i) {
    Read(kQuarterTurn);
    QCoreApplication::processEvents();
  }
  // Four readouts are 200 ms, short of a pixel and of the quarter second, which the fifth reaches
  // at 250 ms.
  EXPECT_EQ(redraws.size(), 0);
  Read(kQuarterTurn);  // the fifth: what it shows lags by a quarter second at most
  QCoreApplication::processEvents();
  EXPECT_EQ(redraws.size(), 1);

  window_->CbSpan->setCurrentIndex(0);  // 10 s: every readout moves it
  QCoreApplication::processEvents();
  // A redraw caused by the change of span itself must not count among the three expected below.
  redraws.clear();
  // 50 ms is 1/200 of the 10 s span, so in a plot more than 200 pixels wide each readout moves the
  // lines by over a pixel.
  for (int i = 0; i < 3; ++i) {
    Read(kQuarterTurn);
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(redraws.size(), 3);
}

TEST_F(ChartWindowTest, AFailedReadoutLeavesAGapInEveryPlot) {
  ShowWindow();
  Read(100);
  Read(200);
  ReadFailed();
  Read(300);
  Read(400);
  Draw();
  for (const TracePlot* trace :
       {window_->Plot->PositionTrace(), window_->Plot->SpeedTrace(), window_->Plot->AgcTrace()}) {
    // 100 and 200 make one piece, 300 and 400 the other; the failed readout between them adds no
    // piece of its own.
    EXPECT_EQ(trace->Outline().PieceEnds().size(), 2u);
  }
  EXPECT_TRUE(window_->LblValues->text().contains("35.16°"));
}

TEST_F(ChartWindowTest, ThePositionPasses360WithNoLineAcrossThePlot) {
  ShowWindow();
  window_->CbSpan->setCurrentIndex(0);  // 10 s
  // A turn a second, read every 18 degrees.
  for (int i = 0; i < 200; ++i) {
    // 205 of 4096 is 18.02 degrees, so a turn takes about 20 readouts, or 1 s: i = 19 gives 3895,
    // and i = 20 wraps from 4100 to 4. The 200 readouts fill the span with such crossings.
    Read(static_cast<std::uint16_t>(i * 205 % 4096), 1.0);
  }
  Draw();
  const QImage image = window_->Plot->toPixmap().toImage();
  const QRect rect = window_->Plot->Rects().front()->rect();
  const QColor trace = window_->Plot->PositionTrace()->pen().color();
  int tallest = 0;
  for (int x = rect.left(); x <= rect.right(); ++x) {
    int pixels = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      // Only an exact match with the pen's colour counts; a pixel blended with the background does
      // not.
      pixels += image.pixelColor(x, y) == trace ? 1 : 0;
    }
    tallest = std::max(tallest, pixels);
  }
  // Without this check a trace that was not drawn at all, or in another colour, would pass the
  // next one with zero pixels.
  EXPECT_GT(tallest, 0);
  // A column holds the steep line's few pixels, never the plot's height.
  EXPECT_LT(tallest, rect.height() / 4);
}

TEST_F(ChartWindowTest, TheBandShowsTheMagnetStatusOverTime) {
  ShowWindow();
  window_->CbSpan->setCurrentIndex(0);
  // The 100 readouts cover 5 s, half of them in range and half too close. Samples 20 and 80 lie
  // well inside their halves, so a column cut down to a whole pixel still hits the right colour.
  for (int i = 0; i < 100; ++i) {
    Read(kQuarterTurn, 0, i < 50 ? 0 : chip::kMagnetTooCloseBit);
  }
  Draw();
  const QImage image = window_->Plot->toPixmap().toImage();
  const QRect band = window_->Plot->Rects().back()->rect();
  const int y = band.center().y();
  const auto& samples = window_->History().Samples();
  EXPECT_EQ(image.pixelColor(ColumnOf(samples[20].seconds), y), BandColour(MagnetBand::InRange));
  EXPECT_EQ(image.pixelColor(ColumnOf(samples[80].seconds), y), BandColour(MagnetBand::TooClose));
}

TEST_F(ChartWindowTest, StaleValuesAreGreyedAndMarked) {
  ShowWindow();
  Read(kQuarterTurn);
  EXPECT_FALSE(window_->LblStale->isVisible());
  window_->SetStale(true);
  EXPECT_TRUE(window_->LblStale->isVisible());
  EXPECT_EQ(window_->LblValues->palette().color(QPalette::WindowText), widgets::StaleTextColour());
  window_->SetStale(false);
  EXPECT_FALSE(window_->LblStale->isVisible());
  EXPECT_NE(window_->LblValues->palette().color(QPalette::WindowText), widgets::StaleTextColour());
}

TEST_F(ChartWindowTest, TheCursorShowsTheValuesUnderTheMouse) {
  ShowWindow();
  window_->CbSpan->setCurrentIndex(0);
  for (int i = 0; i < 100; ++i) {
    Read(static_cast<std::uint16_t>(i < 50 ? kQuarterTurn : 2 * kQuarterTurn));
  }
  Draw();
  // Sample 10 is among the first 50, at 90 degrees, while the newest is at 180, so the text tells
  // which of the two it shows.
  const double early = window_->History().Samples()[10].seconds;
  const QRect rect = window_->Plot->Rects().front()->rect();
  // As the mouse moves, no button pressed.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  QTest::mouseMove(window_->Plot, QPoint(ColumnOf(early), rect.center().y()));
  EXPECT_TRUE(window_->Cursor().Shown());
  EXPECT_TRUE(window_->LblValues->text().contains("90.00°"))
      << window_->LblValues->text().toStdString();
  // Further readouts move the plots on under the cursor, which stays.
  Read(2 * kQuarterTurn);
  EXPECT_TRUE(window_->Cursor().Shown());

  // Where nothing was read, nothing is shown.
  Send(QEvent::MouseMove, QPointF(rect.left() + 2, rect.center().y()));
  // The 101 readouts cover only about the last 5 s of the 10 s span, so two pixels from the left
  // edge is a time before the first of them.
  EXPECT_TRUE(window_->LblValues->text().endsWith("no readout"))
      << window_->LblValues->text().toStdString();

  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(window_->Plot, &leave);
  EXPECT_FALSE(window_->Cursor().Shown());
  // With the cursor gone the text goes back to the newest readout, at 2 * kQuarterTurn.
  EXPECT_TRUE(window_->LblValues->text().contains("180.00°"))
      << window_->LblValues->text().toStdString();
}

TEST_F(ChartWindowTest, AChangeUnderTheReadoutsIsALabelledLineAndANoteInTheRecording) {
  ShowWindow();
  const auto path = folder_ / "run.csv";
  RecordTo(path);
  Read(kQuarterTurn);
  window_->MarkChange("Box ORX002 in place of ORX001");
  Read(kQuarterTurn);
  // Not joined to the other chip's readouts, however near in time.
  EXPECT_TRUE(window_->History().Samples().back().afterGap);
  EXPECT_EQ(window_->Plot->MarkLabels(), QStringList{"Box ORX002 in place of ORX001"});
  Draw();

  Bar().BtnStop->click();
  Bar().WaitUntilWritten();
  std::ifstream in(path);
  std::string line;
  // The third line is the note. Before it come the header and the readout at 50 ms, and the note
  // has the same 50 ms because the clock stood still between them. Its four value columns are
  // empty and the label is in the sixth.
  for (int i = 0; i < 3; ++i) {
    std::getline(in, line);
  }
  EXPECT_EQ(line.rfind("50,,,,,Box ORX002 in place of ORX001,,,,", 0), 0u) << line;
}

}  // namespace
}  // namespace orvexa::chart::testing
