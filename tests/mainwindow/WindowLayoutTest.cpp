// Folding the settings area away, showing and hiding the analogue panel from
// the main window, and the logo link.
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "MainWindowFixture.h"
#include "mainwindow/LogoImage.h"
#include "platform/IniSettingsFile.h"
#include "widgets/SpeedButton.h"

namespace orvexa::mainwindow {

using testing::MainWindowFixture;

namespace {

// Each test starts the window with Start(), works the real widgets of form_ and then reads
// heights, hidden flags and the analogue panel behind panel_. Time moves only when a test advances
// clock_ or the code under test does, so the poll cycle is driven by calling Timer1Timer() by
// hand.
class WindowLayoutTest : public MainWindowFixture {
 protected:
  // The two buttons must share one state. A mismatch fails the test here but does not stop it, and
  // the save button's state is returned. isHidden() reads the widget's own flag, so a parent that
  // is not on screen does not count as hidden.
  bool SettingsButtonsShown() const {
    const bool save = !form_->ButtonSaveDisplaySettings->isHidden();
    EXPECT_EQ(save, !form_->ButtonLoadDisplaySettings->isHidden());
    return save;
  }
  bool CompactReadoutShown() const { return !form_->PanelHiddenDisplay->isHidden(); }

  // "Show Display" ticked from its start state, which the first poll tick
  // would untick.
  void ShowDisplay() {
    // A checkbox signals only a change, so it is unticked first; otherwise ticking an already
    // ticked box would run no handler.
    form_->cbDisplay->setChecked(false);
    form_->cbDisplay->setChecked(true);
  }
  void ClickHideButton() { form_->SpeedButtonHide->click(); }
};

TEST_F(WindowLayoutTest, FoldingHidesTheSettingsAndUnfoldingBringsThemBack) {
  Start();
  ShowDisplay();
  ASSERT_TRUE(panel_->isVisible());
  ASSERT_TRUE(SettingsButtonsShown());

  ClickHideButton();
  // Down means unfolded: the button is up while the outer height is 118 and down again at 500.
  EXPECT_FALSE(form_->SpeedButtonHide->Down());
  EXPECT_EQ(form_->OuterHeight(), 118);
  EXPECT_EQ(form_->OuterWidth(), 686);
  EXPECT_FALSE(SettingsButtonsShown());
  EXPECT_TRUE(CompactReadoutShown());
  // Folding concerns the main window only; the panel stays open.
  EXPECT_TRUE(panel_->isVisible());

  ClickHideButton();
  EXPECT_TRUE(form_->SpeedButtonHide->Down());
  EXPECT_EQ(form_->OuterHeight(), 500);
  EXPECT_TRUE(SettingsButtonsShown());
  EXPECT_FALSE(CompactReadoutShown());
}

TEST_F(WindowLayoutTest, UnfoldingWithoutShowDisplayLeavesTheSettingsButtonsHidden) {
  Start();
  form_->cbDisplay->setChecked(false);
  // Fold and unfold again. The height returns to 500, but the buttons also need "Show Display"
  // ticked.
  ClickHideButton();
  ClickHideButton();
  EXPECT_EQ(form_->OuterHeight(), 500);
  EXPECT_FALSE(SettingsButtonsShown());
}

TEST_F(WindowLayoutTest, ShowDisplayWhileFoldedShowsThePanelButNotTheSettingsButtons) {
  Start();
  form_->cbDisplay->setChecked(false);
  ClickHideButton();
  form_->cbDisplay->setChecked(true);
  EXPECT_TRUE(panel_->isVisible());
  EXPECT_FALSE(SettingsButtonsShown());
  // The tick made while folded takes effect on the buttons only now, when the area unfolds.
  ClickHideButton();
  EXPECT_TRUE(SettingsButtonsShown());
}

TEST_F(WindowLayoutTest, UntickingShowDisplayHidesThePanelAndTheSettingsButtons) {
  Start();
  ShowDisplay();
  form_->cbDisplay->setChecked(false);
  EXPECT_FALSE(panel_->isVisible());
  EXPECT_FALSE(SettingsButtonsShown());
  EXPECT_TRUE(form_->SpeedButtonHide->Down());
}

TEST_F(WindowLayoutTest, UntickingShowDisplayWhileFoldedUnfoldsTheSettingsArea) {
  Start();
  ShowDisplay();
  ClickHideButton();
  // Unticking has to undo the fold as well, taking the height from 118 back to 500.
  form_->cbDisplay->setChecked(false);
  // The button and the window agree: down, and the settings area in view.
  EXPECT_TRUE(form_->SpeedButtonHide->Down());
  EXPECT_EQ(form_->OuterHeight(), 500);
  EXPECT_FALSE(CompactReadoutShown());
  EXPECT_FALSE(SettingsButtonsShown());
}

TEST_F(WindowLayoutTest, ClosingThePanelUnticksShowDisplayWithinASecond) {
  Start();
  // One tick runs before the box is ticked, because the first tick would untick it at once.
  form_->Timer1Timer();
  ShowDisplay();
  panel_->close();
  // 500 ms after that first tick the closed panel is not noticed yet; the further 600 ms make 1100
  // ms, past the one second cycle.
  clock_.AdvanceMs(500);
  form_->Timer1Timer();
  EXPECT_TRUE(form_->cbDisplay->isChecked());
  clock_.AdvanceMs(600);
  form_->Timer1Timer();
  EXPECT_FALSE(form_->cbDisplay->isChecked());
  EXPECT_FALSE(SettingsButtonsShown());
}

TEST_F(WindowLayoutTest, TheHideButtonsHintFollowsItsState) {
  Start();
  // The hint is read after the enter signal, which is emitted by hand so that no real pointer is
  // needed.
  emit form_->SpeedButtonHide->mouseEntered();
  EXPECT_EQ(form_->SpeedButtonHide->toolTip(), "Hide settings");
  ClickHideButton();
  emit form_->SpeedButtonHide->mouseEntered();
  EXPECT_EQ(form_->SpeedButtonHide->toolTip(), "Show settings");
}

TEST_F(WindowLayoutTest, LeavingThePanelUnfoldsAFoldedSettingsArea) {
  Start();
  ClickHideButton();
  emit panel_->deactivated();
  EXPECT_TRUE(form_->SpeedButtonHide->Down());
  EXPECT_EQ(form_->OuterHeight(), 500);
  EXPECT_FALSE(CompactReadoutShown());

  // With the settings area shown it changes nothing, not even the height the
  // user gave the window.
  form_->SetOuterHeight(300);
  // 300 is neither the folded height of 118 nor the unfolded 500, so a layout applied again would
  // show.
  emit panel_->deactivated();
  EXPECT_EQ(form_->OuterHeight(), 300);
}

TEST_F(WindowLayoutTest, GraphicRepresentationShowsThePanelWithoutTheDisplaySettings) {
  Start();
  form_->Timer1Timer();
  const platform::IniSettingsFile settings(link_.SettingsPath());
  // Left 5 and top 6 make the point (5, 6). The panel must not land there, since this checkbox
  // ignores the stored display place.
  ASSERT_EQ(settings.WriteStrings("", {{"DisplayTop", "6"}, {"DisplayLeft", "5"}}), "");

  form_->CbRelPosPnl->setChecked(false);
  EXPECT_FALSE(panel_->isVisible());
  form_->CbRelPosPnl->setChecked(true);
  EXPECT_TRUE(panel_->isVisible());
  EXPECT_NE(panel_->pos(), QPoint(5, 6));
  EXPECT_FALSE(SettingsButtonsShown());
  // The poll cycle does not align it with the panel.
  panel_->hide();
  // 1100 ms is long enough for the cycle that unticks "Show Display" after its panel closes; this
  // box must stay ticked.
  clock_.AdvanceMs(1100);
  form_->Timer1Timer();
  EXPECT_TRUE(form_->CbRelPosPnl->isChecked());
}

TEST_F(WindowLayoutTest, ShowDisplayPutsThePanelAtItsStoredPlaceAfterAPause) {
  Start();
  const platform::IniSettingsFile settings(link_.SettingsPath());
  ASSERT_EQ(settings.WriteStrings("", {{"DisplayTop", "6"}, {"DisplayLeft", "5"}}), "");
  form_->cbDisplay->setChecked(false);
  const std::int64_t before = clock_.Now();
  form_->cbDisplay->setChecked(true);
  // The first showing centres the panel; the second load moves it back.
  EXPECT_EQ(panel_->pos(), QPoint(5, 6));
  // The limit is 10 ms in clock ticks, as kFrequency counts the ticks of a second. The pause has
  // to show on the virtual clock.
  EXPECT_GE(clock_.Now() - before, 10 * platform::VirtualClock::kFrequency / 1000);
}

TEST_F(WindowLayoutTest, ShowingThePanelRefreshesTheReadoutOnlyWhileTheChipIsPowered) {
  sim::VirtualBox& box = AddBox();
  Start();
  // Drops what starting up sent, so that the count below covers the two checkbox calls alone.
  box.ClearRecord();
  form_->cbDisplay->setChecked(false);
  form_->CbRelPosPnl->setChecked(false);
  EXPECT_EQ(box.CommandLog().size(), 2u);

  form_->BtnOFFClick();
  // Cleared after switching off, so the commands of the switching itself do not count.
  box.ClearRecord();
  form_->cbDisplay->setChecked(true);
  form_->CbRelPosPnl->setChecked(true);
  EXPECT_TRUE(box.CommandLog().empty());
}

TEST_F(WindowLayoutTest, TheLogoOpensTheMakersWebAddress) {
  Start();
  QTest::mouseClick(form_->Image321, Qt::LeftButton);
  // Comparing the whole list also proves that one click opens the address once.
  EXPECT_EQ(urlOpener_.opened, std::vector<std::string>{kMakerAddress});
  EXPECT_EQ(form_->Image321->toolTip(), kMakerAddress);
}

}  // namespace
}  // namespace orvexa::mainwindow
