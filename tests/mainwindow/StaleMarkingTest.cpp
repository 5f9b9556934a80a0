// Values that are no longer current are greyed in every view of the readout:
// after a failed read, and when no read was made for more than 0.5 s.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <functional>

#include "MainWindowFixture.h"
#include "chart/ChartWindow.h"
#include "widgets/StaleLook.h"

namespace orvexa::mainwindow {

using testing::MainWindowFixture;

namespace {

class StaleMarkingTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    box_ = &AddBox();
    Start();
    TickFor(1100);  // the chip is found, the settings usable
  }

  std::vector<widgets::ReadoutLabel*> Labels() const {
    return {form_->LblPosRel, form_->LblPosAbs,   form_->LblMagnetSt, form_->LblAGCgain,
            form_->LblTaho,   form_->LabelPOSdeg, form_->LabelPOSInc};
  }

  // Every view greyed, or none.
  void ExpectStale(bool stale) const {
    EXPECT_EQ(form_->ReadoutStale(), stale);
    for (const widgets::ReadoutLabel* label : Labels()) {
      const QColor colour = label->palette().color(QPalette::WindowText);
      EXPECT_EQ(colour == widgets::StaleTextColour(), stale) << label->objectName().toStdString();
    }
    EXPECT_EQ(panel_->Stale(), stale);
  }

  sim::VirtualBox* box_ = nullptr;
};

TEST_F(StaleMarkingTest, AFailedReadGreysEveryViewAndAFreshOneRestoresThem) {
  ExpectStale(false);
  QSignalSpy changes(form_.get(), &TForm1::ReadoutStaleChanged);
  box_->Faults().replyFault = sim::ReplyFault::Drop;
  box_->Faults().replyFaultCommand = 'V';
  Tick();
  ExpectStale(true);
  Tick();
  box_->Faults() = {};
  Tick();
  ExpectStale(false);
  EXPECT_EQ(form_->LblPosRel->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  // Each view was told once of each change.
  ASSERT_EQ(changes.size(), 2);
  EXPECT_EQ(changes[0][0].toBool(), true);
  EXPECT_EQ(changes[1][0].toBool(), false);
}

TEST_F(StaleMarkingTest, ValuesUnreadForMoreThanHalfASecondAreGreyed) {
  // After a replug continuous refresh stays off, and the last values stand.
  form_->CbBeriSkoz->click();
  ASSERT_FALSE(form_->CbBeriSkoz->isChecked());
  form_->Btn_AR_pos->click();
  ExpectStale(false);
  TickFor(400);
  ExpectStale(false);
  TickFor(200);
  ExpectStale(true);
  form_->Btn_AR_pos->click();
  ExpectStale(false);
}

TEST_F(StaleMarkingTest, NothingKeptIsShownAsCurrentAfterPowerOffOrWithTheBoxGone) {
  form_->BtnOFF->click();
  {
    SCOPED_TRACE("power off");
    ExpectStale(true);
  }
  Tick();  // "Power ON" can be used from the next tick on
  form_->BtnON->click();
  Tick();
  {
    SCOPED_TRACE("power on");
    ExpectStale(false);
  }

  box_->Unplug();
  Tick();
  {
    SCOPED_TRACE("unplugged");
    ExpectStale(true);
  }
  TickFor(1000);
  {
    SCOPED_TRACE("still unplugged");
    ExpectStale(true);
  }
}

// A message box raised in a tick stops the poll while it is open: the views
// must age with the time that passes, not stay live on the last readout.
TEST_F(StaleMarkingTest, TheReadoutAgesWhileABoxOfATickIsOpen) {
  box_->AddChip(9);  // the next scan finds two chips and warns
  bool staleAtOnce = true;
  std::size_t readsWhileOpen = 0;
  dialogs_.whileOpen = [&](const platform::UserMessage&) {
    staleAtOnce = form_->ReadoutStale();
    box_->ClearRecord();
    TickFor(2000);  // the timer goes on firing under the box
    readsWhileOpen = box_->CommandLog().size();
    SCOPED_TRACE("while the box is open");
    ExpectStale(true);
    EXPECT_TRUE(form_->Chart->Stale());
    EXPECT_FALSE(form_->Chart->LblStale->isHidden());
  };
  TickFor(1000);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_FALSE(staleAtOnce);
  EXPECT_EQ(readsWhileOpen, 0u);
  dialogs_.whileOpen = nullptr;
  Tick();
  ExpectStale(false);
  EXPECT_FALSE(form_->Chart->Stale());
  // Every reply came: the hole in the chart is one of readouts.
  EXPECT_TRUE(form_->Chart->LblBandKey->text().endsWith("gap: no readout"))
      << form_->Chart->LblBandKey->text().toStdString();
}

TEST_F(StaleMarkingTest, AReloadedConfigurationIsCurrent) {
  // The whole read brings the outputs with it.
  form_->CbBeriSkoz->click();
  TickFor(600);
  ExpectStale(true);
  form_->ReloadConfiguration();
  ExpectStale(false);
}

}  // namespace
}  // namespace orvexa::mainwindow
