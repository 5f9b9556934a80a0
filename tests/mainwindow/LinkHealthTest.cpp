// The box in use and how it answered lately, in the header row: through
// lost, late and garbled replies and back.
#include <QLabel>
#include <QRegularExpression>

#include "MainWindowFixture.h"
#include "widgets/SpeedButton.h"

namespace orvexa::mainwindow {

using testing::MainWindowFixture;

namespace {

const QColor kRed(255, 0, 0);

class LinkHealthTest : public MainWindowFixture {
 protected:
  QString Box() const { return form_->LblBoxSerial->text(); }
  QString Replies() const { return form_->LblReplies->text(); }
  bool RepliesRed() const {
    return form_->LblReplies->palette().color(QPalette::WindowText) == kRed;
  }
  bool SomeFailed() const {
    static const QRegularExpression failed("^Replies: ([1-9]|1[0-9]|20) of the last 20 failed$");
    return failed.match(Replies()).hasMatch();
  }

  // Ticks until `done` holds, for at most `limitMs`; the time it took.
  template <typename Done>
  std::uint32_t TickUntil(Done done, std::uint32_t limitMs) {
    const std::uint32_t start = clock_.TickCount();
    while (!done() && clock_.TickCount() - start <= limitMs) {
      Tick();
    }
    return clock_.TickCount() - start;
  }
};

TEST_F(LinkHealthTest, NothingWhileNoBoxIsOpenThenTheBoxAndItsReplies) {
  Start();
  Tick();
  EXPECT_EQ(Box(), "");
  EXPECT_EQ(Replies(), "");

  AddBox("ORX001");
  Tick();
  Tick();
  EXPECT_EQ(Box(), "Box ORX001");
  EXPECT_EQ(Replies(), "Replies: all on time");
  EXPECT_FALSE(RepliesRed());
}

TEST_F(LinkHealthTest, TheLongestTextsFitBesideTheFoldedReadout) {
  AddBox("OX-DEMO-0001");
  Start();
  form_->show();
  Tick();
  form_->SpeedButtonHide->click();  // folded
  ASSERT_TRUE(form_->PanelHiddenDisplay->isVisible());
  EXPECT_TRUE(form_->LblBoxSerial->isVisible());
  EXPECT_TRUE(form_->LblReplies->isVisible());

  const QRect health = form_->PanelLinkHealth->geometry();
  EXPECT_GE(health.left(), form_->SpeedButtonHide->geometry().right());
  EXPECT_LE(health.bottom(), form_->Panel1->geometry().bottom());
  const QFontMetrics metrics = form_->LblReplies->fontMetrics();
  EXPECT_LE(metrics.horizontalAdvance("Replies: 20 of the last 20 failed"), health.width());
  EXPECT_LE(metrics.horizontalAdvance(Box()), health.width());
  // The compact readout's angle fits its label, which lies to the right of
  // the health texts (it paints what lies beneath it, texts included).
  const QLabel* angle = form_->LabelPOSdeg;
  EXPECT_LE(angle->fontMetrics().horizontalAdvance(QString::fromUtf8("359.91°")), angle->width());
  EXPECT_LT(health.right(), angle->mapTo(form_.get(), QPoint(0, 0)).x());
}

TEST_F(LinkHealthTest, WithTwoBoxesTheOneInUseIsNamed) {
  sim::VirtualBox& first = AddBox("ORX001");
  AddBox("ORX002");
  Start();
  Tick();
  EXPECT_EQ(Box(), "Box ORX001");

  first.Unplug();
  Tick();
  EXPECT_EQ(Box(), "");
  Tick();
  EXPECT_EQ(Box(), "Box ORX002");
  EXPECT_EQ(Replies(), "Replies: all on time");
}

TEST_F(LinkHealthTest, SpoiltRepliesShowWithinTwoSecondsAndAllOnTimeOnceTheyAreGood) {
  struct Case {
    const char* name;
    sim::ReplyFault fault;
  };
  const Case cases[] = {
      {"lost", sim::ReplyFault::Drop},
      {"late", sim::ReplyFault::Delay},
      {"a byte short", sim::ReplyFault::Truncate},
      {"a byte too many", sim::ReplyFault::Pad},
      {"noise ahead", sim::ReplyFault::Noise},
  };
  sim::VirtualBox& box = AddBox();
  Start();
  TickFor(1000);
  ASSERT_EQ(Replies(), "Replies: all on time");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box.Faults().replyFault = c.fault;
    box.Faults().replyFaultCount = -1;
    box.Faults().replyFaultCommand = 0;
    EXPECT_LE(TickUntil([&] { return SomeFailed(); }, 2000), 2000u) << Replies().toStdString();
    EXPECT_TRUE(SomeFailed()) << Replies().toStdString();
    EXPECT_TRUE(RepliesRed());
    EXPECT_EQ(Box(), "Box ORX001");

    box.Faults() = {};
    // Late replies still come in for a while and spoil exchanges; then the
    // last 20 all come on time.
    TickUntil([&] { return Replies() == "Replies: all on time"; }, 10000);
    EXPECT_EQ(Replies(), "Replies: all on time");
    EXPECT_FALSE(RepliesRed());
  }
}

TEST_F(LinkHealthTest, AReconnectedBoxStartsAFreshRecord) {
  sim::VirtualBox& box = AddBox();
  Start();
  Tick();
  box.Faults().replyFault = sim::ReplyFault::Drop;
  Tick();
  ASSERT_TRUE(SomeFailed());
  box.Unplug();
  Tick();
  EXPECT_EQ(Replies(), "");
  box.Faults() = {};
  box.Plug();
  Tick();
  // Plugged in again the chip is unpowered and nothing is polled: without a
  // fresh record the old failures would stand for good.
  TickFor(1000);
  EXPECT_EQ(Replies(), "Replies: all on time");
}

}  // namespace
}  // namespace orvexa::mainwindow
