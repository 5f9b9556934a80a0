// Start-up and shutdown of the main window on the virtual box.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>

#include "MainWindowFixture.h"
#include "mainwindow/StatusBar.h"

namespace orvexa::mainwindow {

using testing::MainWindowFixture;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks what the main window sends to the box and keeps in its state when it starts, closes or
// waits for a poll tick, and how it is sized and laid out. A test that needs a box adds it before
// Start(), because start-up itself opens the link and switches the supply on. The tests of closing
// clear the box's record or take call counts after Start(), so that start-up's own traffic is left
// out.
class StartupTest : public MainWindowFixture {};

TEST_F(StartupTest, StartUpGreetsTheBoxAndSwitchesTheChipOn) {
  sim::VirtualBox& box = AddBox();
  Start();
  // The order counts as well as the bytes. The supply goes on with 'Z', 3, 255, and closing turns
  // it off with 'Z', 3, 0; both are followed by 'Z', 4, 0.
  EXPECT_EQ(box.SentBytes(), (Bytes{'Z', 2, 240, 'Z', 4, 0, 'Z', 3, 255, 'Z', 4, 0}));
  EXPECT_TRUE(box.SupplyOn());
  EXPECT_TRUE(state_.ChipPowered);
  EXPECT_TRUE(state_.FieldEditsArmed);
  // Start-up does not look for chips: the address, the list and the register mirror stay empty
  // until ticks have run.
  EXPECT_EQ(state_.ChipAddress, 0);
  EXPECT_TRUE(state_.FoundAddresses.empty());
  EXPECT_EQ(state_.RegMirror, (std::array<std::uint16_t, 56>{}));
  EXPECT_EQ(state_.LinkBaudRate, 250000);
  EXPECT_EQ(state_.LinkStopBits, 2);
  // The first tick does its once-a-second work at once.
  EXPECT_EQ(state_.LastDeviceListTick, 5000u - 10000u);
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(StartupTest, WithNoBoxNothingIsShownAndNothingSwitched) {
  Start();
  EXPECT_EQ(state_.FTHandle, 0u);
  EXPECT_FALSE(state_.ChipPowered);
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(driver_.CallCount(sim::FtCall::Write), 0);
}

TEST_F(StartupTest, TheStatusBarShowsTheSoftwareVersion) {
  Start();
  EXPECT_EQ(form_->StatusPanelText(2), "Software version: 1.0.0.1");
  EXPECT_EQ(form_->StatusPanelText(0), "");
}

TEST_F(StartupTest, ClosingSwitchesTheChipOffBeforeTheLinkIsClosed) {
  sim::VirtualBox& box = AddBox();
  Start();
  box.ClearRecord();
  const int closesBefore = driver_.CallCount(sim::FtCall::Close);
  form_->close();
  // Bytes reach the box only over an open link, so finding them here shows that switching off came
  // before the close.
  EXPECT_EQ(box.SentBytes(), (Bytes{'Z', 3, 0, 'Z', 4, 0}));
  EXPECT_FALSE(box.SupplyOn());
  EXPECT_EQ(driver_.CallCount(sim::FtCall::Close), closesBefore + 1);
}

// As Windows may at log-off: the chip is switched off and the link closed
// once, and nothing polls or reopens the box afterwards.
TEST_F(StartupTest, AskedToCloseTwiceTheLinkIsClosedOnceAndNotReopened) {
  sim::VirtualBox& box = AddBox();
  Start();
  box.ClearRecord();
  const int closesBefore = driver_.CallCount(sim::FtCall::Close);
  const int opensBefore = driver_.CallCount(sim::FtCall::OpenEx);
  for (int asked = 0; asked < 2; ++asked) {
    QCloseEvent close;
    // The event goes straight to the form instead of through close(), so that its handler is asked
    // both times.
    QCoreApplication::sendEvent(form_.get(), &close);
  }
  EXPECT_EQ(box.SentBytes(), (Bytes{'Z', 3, 0, 'Z', 4, 0}));
  EXPECT_EQ(driver_.CallCount(sim::FtCall::Close), closesBefore + 1);
  EXPECT_EQ(driver_.CallCount(sim::FtCall::OpenEx), opensBefore);
}

TEST_F(StartupTest, ClosingWithNoBoxDoesNothingOnTheLink) {
  Start();
  const int writes = driver_.CallCount(sim::FtCall::Write);
  form_->close();
  EXPECT_EQ(driver_.CallCount(sim::FtCall::Write), writes);
  EXPECT_EQ(driver_.CallCount(sim::FtCall::Close), 0);
}

TEST_F(StartupTest, WaitPollIdleReturnsAtOnceWhenNoTickRuns) {
  Start();
  const std::int64_t before = clock_.Now();
  form_->WaitPollIdle();
  EXPECT_EQ(clock_.Now(), before);
}

TEST_F(StartupTest, WaitPollIdleWaitsInStepsUntilTheTickEnds) {
  Start();
  // Set by hand in place of a running tick. The wait can end only if it lets Qt run the zero timer
  // that clears the flag.
  state_.PollBusy = true;
  // The tick that still runs ends while the wait lets messages run.
  QTimer::singleShot(0, form_.get(), [&] { state_.PollBusy = false; });
  const std::int64_t before = clock_.Now();
  form_->WaitPollIdle();
  EXPECT_FALSE(state_.PollBusy);
  // One 505 µs step at 10 MHz, less the calibrated overhead.
  EXPECT_GE(clock_.Now() - before, 5050 - system_.DelayOverhead());
  // Less than two steps, 10100 counts: the flag is looked at again after each step, and the first
  // one already let the timer run.
  EXPECT_LT(clock_.Now() - before, 2 * 5050);
}

TEST_F(StartupTest, TheWindowKeepsItsWidthAndItsHeightWithinBounds) {
  Start();
  EXPECT_EQ(form_->windowTitle(), "Orvexa interface");
  EXPECT_EQ(form_->width(), 670);
  EXPECT_EQ(form_->height(), 462);
  EXPECT_EQ(form_->OuterWidth(), 686);
  EXPECT_EQ(form_->OuterHeight(), 500);
  EXPECT_EQ(form_->minimumWidth(), form_->maximumWidth());
  // The outer height is held between 100 and 500, so 900 becomes 500 and 20 becomes 100. The
  // starting height is also the upper bound.
  form_->SetOuterHeight(900);
  EXPECT_EQ(form_->OuterHeight(), 500);
  form_->SetOuterHeight(20);
  EXPECT_EQ(form_->OuterHeight(), 100);
  EXPECT_FALSE(form_->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(form_->pos(), QPoint(0, 0));
}

TEST_F(StartupTest, TheHeaderIsLaidOutAcrossTheWindow) {
  Start();
  EXPECT_EQ(form_->Panel1->geometry(), QRect(40, 0, 630, 36));
  EXPECT_EQ(form_->Panel6->geometry(), QRect(0, 36, 670, 8));
  EXPECT_EQ(form_->Panel7->geometry(), QRect(0, 44, 670, 2));
  EXPECT_EQ(form_->Panel6->palette().color(QPalette::Window), QColor(247, 147, 30));
  EXPECT_EQ(form_->Panel7->palette().color(QPalette::Window), QColor(204, 204, 204));
}

}  // namespace
}  // namespace orvexa::mainwindow
