// The Chart window from the main window: "Show Chart", every readout of the
// poll cycle in the chart, the stale marking, its state and place per box,
// and a recording whose failure leaves the poll cycle running.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <fstream>

#include "MainWindowFixture.h"
#include "chart/ChartHistory.h"
#include "chart/ChartWindow.h"
#include "platform/IniSettingsFile.h"

namespace orvexa::mainwindow {

using testing::MainWindowFixture;

namespace {

// Sets the samples in the chart's history against the output reads ('V' commands) logged by the
// first box. Equal counts mean that no readout was left out of the chart or entered twice.
class ChartTest : public MainWindowFixture {
 protected:
  // A view into the history's own storage, not a copy. Ask for it again after each tick rather
  // than keep it while samples are added.
  std::span<const chart::ChartSample> Samples() const { return form_->Chart->History().Samples(); }
  // Counts over the whole command log, start-up included, so tests that look at a stretch of time
  // take the difference of two calls.
  int OutputReads() const {
    const auto& log = driver_.Boxes().front()->CommandLog();
    return static_cast<int>(std::count_if(
        log.begin(), log.end(), [](const sim::WireCommand& c) { return c.request[0] == 'V'; }));
  }
};

TEST_F(ChartTest, ShowChartShowsTheWindowAndFollowsItsClosing) {
  AddBox();
  Start();
  Tick();
  EXPECT_FALSE(form_->cbChart->isChecked());
  EXPECT_FALSE(form_->Chart->isVisible());
  form_->cbChart->click();
  EXPECT_TRUE(form_->Chart->isVisible());
  form_->cbChart->click();
  EXPECT_FALSE(form_->Chart->isVisible());

  form_->cbChart->click();
  form_->Chart->close();  // its own close box
  // The check box is not looked at straight after the close; the ticks give the main window time
  // to notice it.
  TickFor(1100);
  EXPECT_FALSE(form_->cbChart->isChecked());
}

TEST_F(ChartTest, EveryReadoutOfThePollCycleIsInTheChartAFailedOneAsAGap) {
  sim::VirtualBox& box = AddBox();
  Start();
  TickFor(1100);
  // Makes sure that many reads took place, as the equality below would also hold for none at all.
  ASSERT_GT(OutputReads(), 15);
  EXPECT_EQ(static_cast<int>(Samples().size()), OutputReads());
  EXPECT_TRUE(Samples().back().valid);

  box.Faults().replyFault = sim::ReplyFault::Drop;
  // The fault is limited to the output read, so the other commands of the tick still get their
  // replies.
  box.Faults().replyFaultCommand = 'V';
  Tick();
  EXPECT_FALSE(Samples().back().valid);
  // Assigning an empty value clears the fault and its command filter together.
  box.Faults() = {};
  Tick();
  EXPECT_TRUE(Samples().back().valid);
  EXPECT_TRUE(Samples().back().afterGap);
  // "Refresh " is a readout too.
  form_->CbBeriSkoz->click();
  // Counted after the check box click and with no tick before the next count, so the one extra
  // sample can only come from the button.
  const std::size_t before = Samples().size();
  form_->Btn_AR_pos->click();
  EXPECT_EQ(Samples().size(), before + 1);
}

TEST_F(ChartTest, TheChartFollowsTheMagnetAsTheBenchMovesIt) {
  sim::VirtualBox& box = AddBox();
  sim::VirtualChip& chip = *box.Chips().front();
  Start();
  TickFor(1100);  // the configuration is shown: the tacho range is known
  ASSERT_GT(state_.TachoFullScale, 0.0);
  // The speed has to fall on a step of the chip for the exact comparisons below to hold. With a
  // full scale of 2048 it would be 4 Hz.
  const double speed = state_.TachoFullScale / 512;  // two of the chip's steps
  chip.SetMagnet({.angleDegrees = 0.0, .speedHz = -speed, .agcGain = 6});
  TickFor(500);
  EXPECT_DOUBLE_EQ(Samples().back().speedHz, -speed);
  EXPECT_EQ(Samples().back().direction, -1);
  // A gain of 6 on a scale of 16 is shown as 37.5 percent.
  EXPECT_DOUBLE_EQ(Samples().back().agcPercent, 6.0 / 16 * 100);

  chip.SetMagnet({.speedHz = speed, .distance = sim::MagnetDistance::TooClose, .agcGain = 6});
  TickFor(500);
  EXPECT_DOUBLE_EQ(Samples().back().speedHz, speed);
  EXPECT_EQ(form_->Chart->History().Runs().back().band, chart::MagnetBand::TooClose);
}

TEST_F(ChartTest, TheChartIsGreyedWithTheOtherViews) {
  sim::VirtualBox& box = AddBox();
  Start();
  TickFor(1100);
  EXPECT_FALSE(form_->Chart->Stale());
  box.Faults().replyFault = sim::ReplyFault::Drop;
  box.Faults().replyFaultCommand = 'V';
  // A single failed readout is enough to grey the views, and the single good one further down is
  // enough to clear them.
  Tick();
  EXPECT_TRUE(form_->ReadoutStale());
  EXPECT_TRUE(form_->Chart->Stale());
  box.Faults() = {};
  Tick();
  EXPECT_FALSE(form_->Chart->Stale());
}

TEST_F(ChartTest, AtStartUpTheChartOpensAsSavedForTheBoxAndOnlyLoadChangesThatAgain) {
  AddBox("ORX001");
  // Written before Start, because the first tick already loads the settings. The section name must
  // equal the serial number given to AddBox.
  ASSERT_EQ(platform::IniSettingsFile(folder_ / "orvexa-interface.ini")
                .WriteStrings("ORX001", {{"Chart", "1"},
                                         {"ChartTop", "40"},
                                         {"ChartLeft", "30"},
                                         {"ChartHeight", "438"},
                                         {"ChartWidth", "516"}}),
            "");
  Start();
  Tick();  // the first alignment of "Show Display" loads the display settings
  EXPECT_TRUE(form_->cbChart->isChecked());
  EXPECT_TRUE(form_->Chart->isVisible());
  // QPoint takes x first, so ChartLeft 30 and ChartTop 40 become (30, 40).
  EXPECT_EQ(form_->Chart->pos(), QPoint(30, 40));
  // The saved numbers are not the size of the window's inside: width 516 gives 500 and height 438
  // gives 400, which is 16 and 38 less.
  EXPECT_EQ(form_->Chart->size(), QSize(500, 400));

  // Showing the panel loads the display settings; the chart stays closed.
  form_->cbChart->click();
  form_->cbDisplay->click();
  EXPECT_FALSE(form_->Chart->isVisible());
  // "LOAD DISPLAY SETTINGS" opens it again, as saved.
  form_->ButtonLoadDisplaySettings->click();
  EXPECT_TRUE(form_->Chart->isVisible());
  EXPECT_TRUE(form_->cbChart->isChecked());
}

TEST_F(ChartTest, TheSpanIsLoadedWithTheChartsOtherSettingsAndThenLeftToTheUser) {
  AddBox("ORX001");
  ASSERT_EQ(platform::IniSettingsFile(folder_ / "orvexa-interface.ini")
                .WriteStrings("ORX001", {{"ChartSpan", "600"}}),
            "");
  Start();
  Tick();
  EXPECT_EQ(form_->Chart->SpanSeconds(), 600);
  // Showing the panel loads the display settings; the span stays as chosen.
  form_->Chart->CbSpan->setCurrentIndex(0);
  // Entry 0 is the span of 10 seconds. It differs from the saved 600, so a reload caused by
  // showing the panel would be seen.
  form_->cbDisplay->click();
  EXPECT_EQ(form_->Chart->SpanSeconds(), 10);
  form_->ButtonLoadDisplaySettings->click();
  EXPECT_EQ(form_->Chart->SpanSeconds(), 600);
}

TEST_F(ChartTest, TheChartFirstLiesWhollyOnTheScreenOfTheMainWindow) {
  AddBox();
  Start();
  form_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  form_->cbChart->click();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form_->Chart));
  // Checked only once both windows are exposed, since the frame is not settled before that. The
  // frame's geometry includes the title bar and borders.
  EXPECT_TRUE(form_->screen()->availableGeometry().contains(form_->Chart->frameGeometry()));
}

TEST_F(ChartTest, AWriteFailureStopsTheRecordingWithOneMessageAndThePollCycleGoesOn) {
  // On Linux this device can be opened but fails each write as if the disk were full. The
  // recording therefore starts normally and fails only when its data is written.
  if (!std::filesystem::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full here";
  }
  AddBox();
  Start();
  TickFor(1100);
  std::vector<bool> pollBusyWhileShown;
  dialogs_.whileOpen = [&](const platform::UserMessage&) {
    // Notes whether a poll was under way at the moment the message was open.
    pollBusyWhileShown.push_back(state_.PollBusy);
  };
  dialogs_.fileAnswers.push_back("/dev/full");
  form_->Chart->Recording->BtnRecord->click();
  ASSERT_TRUE(form_->Chart->Recording->Recording());
  form_->Chart->Recording->WaitUntilWritten();
  const int readsBefore = OutputReads();
  for (int i = 0; i < 20; ++i) {
    Tick();
    // Ticks are called directly by the test, so the event loop has to be run by hand for the
    // message to appear.
    QCoreApplication::processEvents();
  }
  EXPECT_FALSE(form_->Chart->Recording->Recording());
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].icon, platform::MessageIcon::Warning);
  // Shown from the event loop, between poll ticks, never holding one up.
  EXPECT_EQ(pollBusyWhileShown, std::vector<bool>{false});
  // Twenty ticks gave twenty reads, so neither the failure nor the message cost a poll.
  EXPECT_EQ(OutputReads() - readsBefore, 20);
}

TEST_F(ChartTest, ARecordingHoldsEveryReadoutOfThePollCycle) {
  AddBox();
  Start();
  TickFor(1100);
  const auto path = folder_ / "readouts.csv";
  dialogs_.fileAnswers.push_back(path.string());
  form_->Chart->Recording->BtnRecord->click();
  const int readsBefore = OutputReads();
  TickFor(2000);
  form_->Chart->Recording->BtnStop->click();
  TickFor(200);
  // The file is read only after the writer has finished, or its last rows could be absent.
  form_->Chart->Recording->WaitUntilWritten();
  std::ifstream in(path);
  // Starting at -1 makes the header line count as zero: 41 lines give 40 rows.
  int rows = -1;  // the header
  for (std::string line; std::getline(in, line);) {
    ++rows;
  }
  // At one read per 50 ms tick, the 2000 ms of recording give 40 rows. The 200 ms after the stop
  // add 4 reads that must not reach the file, hence 44 reads in all.
  EXPECT_EQ(rows, 40);
  EXPECT_EQ(OutputReads() - readsBefore, 44);
}

}  // namespace
}  // namespace orvexa::mainwindow
