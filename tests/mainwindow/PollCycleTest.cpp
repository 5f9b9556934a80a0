// The poll cycle on the virtual box: the states it finds and the controls it
// sets, the bus scan and the configuration reload, the power buttons, and
// what it does while a message box of its own is open.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "MainWindowFixture.h"
#include "mainwindow/StatusBar.h"
#include "widgets/GlyphButton.h"
#include "widgets/RadioGroup.h"
#include "widgets/SpeedButton.h"

namespace orvexa::mainwindow {

using testing::MainWindowFixture;

namespace {

using Bytes = std::vector<std::uint8_t>;

const platform::UserMessage kMoreThanOneChip{
    platform::MessageIcon::Warning, "Error",
    "It is not allowed to connected more than one Orvexa!"};
const platform::UserMessage kReadingFailed{platform::MessageIcon::Warning, "Error",
                                           "The reading was unsuccessful."};

class PollCycleTest : public MainWindowFixture {
 protected:
  // A tick at `phase` ms into the tick count's 1000 ms period; the bus is
  // scanned only in the first 50 ms of it.
  void TickAt(std::uint32_t phase) {
    clock_.AdvanceMs((phase + 1000 - clock_.TickCount() % 1000) % 1000);
    form_->Timer1Timer();
  }
  void ScanTick() { TickAt(0); }
  void QuietTick() { TickAt(500); }

  static int Commands(const sim::VirtualBox& box, char letter) {
    return static_cast<int>(std::count_if(box.CommandLog().begin(), box.CommandLog().end(),
                                          [letter](const sim::WireCommand& command) {
                                            return !command.request.empty() &&
                                                   command.request[0] == letter;
                                          }));
  }
  static std::vector<Bytes> Requests(const sim::VirtualBox& box) {
    std::vector<Bytes> requests;
    for (const sim::WireCommand& command : box.CommandLog()) {
      requests.push_back(command.request);
    }
    return requests;
  }

  // The settings controls the tick enables by whether one chip is served.
  std::vector<QWidget*> SettingsControls() const {
    return {form_->RgACC,        form_->RgDACT,          form_->RgBufSel,  form_->RgSign,
            form_->RgSSI,        form_->RgREG35,         form_->RgPdee,    form_->RgAGCDis,
            form_->RgMONAGC,     form_->RgPDint,         form_->RgABRiDis, form_->GbChipAddress,
            form_->EdNaslovCipa, form_->BtnDolociNaslov, form_->EdPosZ,    form_->BtnPresetZero,
            form_->BtnProg,      form_->BtnRead};
  }
  void ExpectSettingsEnabled(bool enabled) const {
    for (QWidget* control : SettingsControls()) {
      EXPECT_EQ(control->isEnabled(), enabled) << control->objectName().toStdString();
    }
  }
};

constexpr const char* kNoChipAnswers = "No chip answers: check the chip and its cable";

// The four states of the window, each with the controls it ends a tick with.
enum class Setup { NoBox, PoweredOff, NoChipAnswers, OneChip };

struct StateCase {
  const char* name;
  Setup setup;
  const char* connection;
  const char* power;
  bool btnOn, btnOff, refresh, continuousChecked, continuousEnabled, relativeGroup, radios,
      settings, noReadout;
};

const StateCase kStates[] = {
    {"NoInterface", Setup::NoBox, "Interface not connected", "", false, false, false, false, false,
     true, false, false, true},
    {"ChipNotPowered", Setup::PoweredOff, "Interface connected", "Chip is not powered", true, false,
     false, true, false, false, false, false, false},
    // The continuous readout runs and finds no chip to answer.
    {"PoweredWithoutAChip", Setup::NoChipAnswers, "Interface connected", kNoChipAnswers, false,
     true, false, true, false, true, true, false, true},
    {"PoweredWithOneChip", Setup::OneChip, "Interface connected", "Chip is powered", false, true,
     false, true, true, true, true, true, false},
};

class PollStateTest : public PollCycleTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(PollStateTest, ATickSetsTheStatusBarAndTheControlsForTheStateFound) {
  const StateCase& c = GetParam();
  if (c.setup == Setup::NoChipAnswers) {
    driver_.AddBox("ORX001");
  } else if (c.setup != Setup::NoBox) {
    AddBox();
  }
  Start();
  if (c.setup == Setup::PoweredOff) {
    link_.PowerOff();
  }
  ScanTick();
  ScanTick();

  EXPECT_EQ(form_->StatusPanelText(0).toStdString(), c.connection);
  EXPECT_EQ(form_->StatusPanelText(1).toStdString(), c.power);
  EXPECT_EQ(form_->BtnON->isEnabled(), c.btnOn);
  EXPECT_EQ(form_->BtnOFF->isEnabled(), c.btnOff);
  EXPECT_EQ(form_->Btn_AR_pos->isEnabled(), c.refresh);
  EXPECT_EQ(form_->CbBeriSkoz->isChecked(), c.continuousChecked);
  EXPECT_EQ(form_->CbBeriSkoz->isEnabled(), c.continuousEnabled);
  EXPECT_EQ(form_->GbRelativePosition->isEnabled(), c.relativeGroup);
  EXPECT_EQ(form_->RbNumber->isEnabled(), c.radios);
  EXPECT_EQ(form_->Rbdegrees->isEnabled(), c.radios);
  ExpectSettingsEnabled(c.settings);
  // The dependent groups follow the configuration (all fields 0 here) while
  // a chip is served, and are disabled otherwise.
  EXPECT_EQ(form_->RgUVW->isEnabled(), c.settings);
  EXPECT_EQ(form_->RgDAC->isEnabled(), c.settings);
  EXPECT_FALSE(form_->RgSTH->isEnabled());
  EXPECT_FALSE(form_->RgPDTR->isEnabled());
  // Controls no tick touches.
  for (QWidget* control : std::initializer_list<QWidget*>{
           form_->GbZeroPreset, form_->BtnZeroCurrentPos, form_->BtnSave, form_->BtnLoad,
           form_->cbDisplay, form_->CbRelPosPnl, form_->SpeedButtonHide}) {
    EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
  }
  EXPECT_EQ(form_->LblPosAbs->text() == "...", c.noReadout);
  EXPECT_TRUE(dialogs_.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(States, PollStateTest, ::testing::ValuesIn(kStates),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(PollCycleTest, TheFirstTickUnticksShowDisplayAndRefreshesTheDeviceList) {
  Start();
  const int listsBefore = driver_.CallCount(sim::FtCall::CreateDeviceInfoList);
  ASSERT_TRUE(form_->cbDisplay->isChecked());
  QuietTick();
  EXPECT_FALSE(form_->cbDisplay->isChecked());
  EXPECT_FALSE(panel_->isVisible());
  // Once for the once-a-second work, once for the reconnection attempt.
  EXPECT_EQ(driver_.CallCount(sim::FtCall::CreateDeviceInfoList), listsBefore + 2);
  QuietTick();
  EXPECT_EQ(driver_.CallCount(sim::FtCall::CreateDeviceInfoList), listsBefore + 3);
}

TEST_F(PollCycleTest, TheBusIsScannedOnlyInTheFirst50MsOfASecond) {
  sim::VirtualBox& box = AddBox();
  Start();
  box.ClearRecord();
  TickAt(50);
  TickAt(999);
  EXPECT_EQ(Commands(box, 'X'), 0);
  TickAt(49);
  EXPECT_EQ(Commands(box, 'X'), 1);
}

TEST_F(PollCycleTest, OneChipLoadsTheConfigurationOnceAndAgainAtANewAddress) {
  sim::VirtualBox& box = AddBox();
  sim::VirtualChip& chip = *box.ChipAt(0);
  chip.SetRegister(3, 2);  // resolution 1024, also after the start-up's power-on
  Start();
  box.ClearRecord();
  ScanTick();
  ScanTick();
  ScanTick();
  EXPECT_EQ(Commands(box, 'X'), 3);
  EXPECT_EQ(Commands(box, 'W'), 1);
  EXPECT_EQ(form_->RgACC->ItemIndex(), 2);
  EXPECT_EQ(state_.ResolutionCounts, 1024);

  chip.SetRegister(48, 5);  // the chip answers at address 5 from now on
  box.ClearRecord();
  ScanTick();
  EXPECT_EQ(state_.ChipAddress, 5);
  EXPECT_EQ(Commands(box, 'W'), 1);
  EXPECT_EQ(form_->EdNaslovCipa->text(), "5");
  ScanTick();
  EXPECT_EQ(Commands(box, 'W'), 1);
  EXPECT_TRUE(dialogs_.messages.empty());
}

// A bus that answers the scan with no chip is named, with what to check,
// for as long as it stays empty; a scan that got no proper reply tells
// nothing of the bus.
TEST_F(PollCycleTest, TheStatusBarSaysSoWhenNoChipAnswersTheScan) {
  sim::VirtualBox& box = AddBox();
  Start();
  ScanTick();
  ASSERT_EQ(form_->StatusPanelText(1), "Chip is powered");
  QLabel* panel = form_->StBar1->PanelLabel(1);
  EXPECT_EQ(panel->toolTip(), "");

  box.RemoveChip(*box.ChipAt(0));
  ScanTick();
  EXPECT_EQ(form_->StatusPanelText(1), kNoChipAnswers);
  EXPECT_NE(panel->toolTip().indexOf("cable"), -1) << panel->toolTip().toStdString();
  QuietTick();
  EXPECT_EQ(form_->StatusPanelText(1), kNoChipAnswers);

  // A lost reply says nothing of the bus: the texts stay as they were.
  box.Faults().replyFault = sim::ReplyFault::Drop;
  box.Faults().replyFaultCommand = 'X';
  ScanTick();
  EXPECT_EQ(form_->StatusPanelText(1), kNoChipAnswers);
  box.Faults() = {};

  box.AddChip(0);
  ScanTick();
  EXPECT_EQ(form_->StatusPanelText(1), "Chip is powered");
  EXPECT_EQ(panel->toolTip(), "");

  // With the supply off, and after it is on again, nothing is claimed of the
  // bus before a scan.
  box.RemoveChip(*box.ChipAt(0));
  ScanTick();
  ASSERT_EQ(form_->StatusPanelText(1), kNoChipAnswers);
  form_->BtnOFF->click();
  QuietTick();
  EXPECT_EQ(form_->StatusPanelText(1), "Chip is not powered");
  EXPECT_EQ(panel->toolTip(), "");
  link_.PowerOn();
  QuietTick();
  EXPECT_EQ(form_->StatusPanelText(1), "Chip is powered");
  ScanTick();
  EXPECT_EQ(form_->StatusPanelText(1), kNoChipAnswers);
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(PollCycleTest, TwoChipsGiveTheWarningAndDisableTheSettings) {
  sim::VirtualBox& box = AddBox();
  sim::VirtualChip& second = box.AddChip(1);
  Start();
  QuietTick();
  box.ClearRecord();
  ScanTick();
  EXPECT_EQ(dialogs_.messages, std::vector<platform::UserMessage>{kMoreThanOneChip});
  ExpectSettingsEnabled(false);
  EXPECT_FALSE(form_->CbBeriSkoz->isEnabled());
  EXPECT_TRUE(form_->BtnOFF->isEnabled());
  EXPECT_TRUE(form_->RbNumber->isEnabled());
  EXPECT_EQ(state_.ChipAddress, 0);
  // The readout still runs.
  EXPECT_EQ(Commands(box, 'V'), 1);

  // The same chips found again are not told of again, every change of the
  // set of addresses is; the settings stay disabled all along.
  QuietTick();
  ScanTick();
  EXPECT_EQ(dialogs_.messages.size(), 1u);
  ExpectSettingsEnabled(false);
  sim::VirtualChip& third = box.AddChip(2);
  ScanTick();
  ScanTick();
  EXPECT_EQ(dialogs_.messages.size(), 2u);
  box.RemoveChip(third);
  ScanTick();
  EXPECT_EQ(dialogs_.messages.size(), 3u);
  ExpectSettingsEnabled(false);

  box.RemoveChip(second);
  box.ClearRecord();
  ScanTick();
  EXPECT_EQ(Commands(box, 'W'), 1);
  ExpectSettingsEnabled(true);
  EXPECT_EQ(dialogs_.messages.size(), 3u);
  box.AddChip(1);
  ScanTick();
  EXPECT_EQ(dialogs_.messages.size(), 4u);
  ExpectSettingsEnabled(false);
}

TEST_F(PollCycleTest, TheChipsAreToldOfAgainAfterPowerOffAndOnAndAfterAReplug) {
  sim::VirtualBox& box = AddBox();
  box.AddChip(1);
  Start();
  ScanTick();
  ASSERT_EQ(dialogs_.messages.size(), 1u);

  form_->BtnOFF->click();
  QuietTick();
  form_->BtnON->click();  // its own scan finds them
  EXPECT_EQ(dialogs_.messages.size(), 2u);
  ScanTick();
  EXPECT_EQ(dialogs_.messages.size(), 2u);

  box.Unplug();
  QuietTick();
  box.Plug();
  QuietTick();
  ASSERT_EQ(form_->StatusPanelText(0), "Interface connected");
  form_->BtnON->click();
  EXPECT_EQ(dialogs_.messages, (std::vector<platform::UserMessage>{
                                   kMoreThanOneChip, kMoreThanOneChip, kMoreThanOneChip}));
}

TEST_F(PollCycleTest, LosingTheBoxUnticksContinuousRefreshAndReconnectingWorks) {
  sim::VirtualBox& box = AddBox();
  Start();
  ScanTick();
  ASSERT_EQ(form_->StatusPanelText(1), "Chip is powered");
  ASSERT_TRUE(form_->CbBeriSkoz->isChecked());

  box.Unplug();
  QuietTick();
  EXPECT_EQ(form_->StatusPanelText(0), "Interface not connected");
  EXPECT_FALSE(form_->CbBeriSkoz->isChecked());
  EXPECT_FALSE(form_->Btn_AR_pos->isEnabled());
  for (QLabel* label : {form_->LblPosRel, form_->LblPosAbs, form_->LblMagnetSt, form_->LblAGCgain,
                        form_->LblTaho}) {
    EXPECT_EQ(label->text(), "...");
  }
  QuietTick();
  EXPECT_EQ(state_.FTHandle, 0u);
  EXPECT_FALSE(state_.ChipPowered);

  // The box comes back without supply, as a replugged box does.
  box.Plug();
  QuietTick();
  EXPECT_EQ(form_->StatusPanelText(0), "Interface connected");
  EXPECT_EQ(form_->StatusPanelText(1), "Chip is not powered");
  form_->BtnON->click();
  box.ClearRecord();
  ScanTick();
  EXPECT_EQ(form_->StatusPanelText(1), "Chip is powered");
  EXPECT_FALSE(form_->CbBeriSkoz->isChecked());
  EXPECT_TRUE(form_->CbBeriSkoz->isEnabled());
  EXPECT_TRUE(form_->Btn_AR_pos->isEnabled());
  ExpectSettingsEnabled(true);
  // No continuous readout while it stays unticked.
  EXPECT_EQ(Commands(box, 'V'), 0);
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(PollCycleTest, TheReloadSuspendsPowerDownAroundTheFullRead) {
  sim::VirtualBox& box = AddBox();
  sim::VirtualChip& chip = *box.ChipAt(0);
  chip.SetRegister(0, 0x0200);  // autonomous power-down on
  Start();
  QuietTick();
  box.ClearRecord();
  ScanTick();
  EXPECT_EQ(Requests(box), (std::vector<Bytes>{{'X'},
                                               {'Y', 1, 48},
                                               {'Y', 0, 48, 0x00, 0x00},
                                               {'W', 0},
                                               {'Y', 0, 48, 0x02, 0x00},
                                               {'V', 0}}));
  EXPECT_EQ(chip.StoredRegister(48), 0x0200);
  EXPECT_EQ(state_.RegMirror[48], 0x0200);
  EXPECT_EQ(form_->RgPdee->ItemIndex(), 1);
  EXPECT_TRUE(form_->RgPDTR->isEnabled());
}

TEST_F(PollCycleTest, AFailedReloadWarnsAndLeavesPowerDownCleared) {
  sim::VirtualBox& box = AddBox();
  sim::VirtualChip& chip = *box.ChipAt(0);
  chip.SetRegister(0, 0x0200);
  Start();
  box.Faults().replyFault = sim::ReplyFault::Drop;
  box.Faults().replyFaultCommand = 'W';
  box.Faults().replyFaultCount = 1;
  ScanTick();
  EXPECT_EQ(dialogs_.messages, std::vector<platform::UserMessage>{kReadingFailed});
  EXPECT_EQ(chip.StoredRegister(48), 0x0000);
  EXPECT_EQ(form_->RgPdee->ItemIndex(), -1);
}

TEST_F(PollCycleTest, PowerOffThenPowerOnReloadsTheConfigurationFromTheButton) {
  sim::VirtualBox& box = AddBox();
  Start();
  ScanTick();
  ASSERT_TRUE(form_->BtnOFF->isEnabled());
  form_->BtnOFF->click();
  EXPECT_FALSE(box.SupplyOn());
  EXPECT_FALSE(state_.ChipPowered);
  EXPECT_EQ(form_->LblPosRel->text(), "...");
  EXPECT_EQ(form_->LblTaho->text(), "...");
  ScanTick();
  EXPECT_EQ(form_->StatusPanelText(1), "Chip is not powered");
  ASSERT_TRUE(form_->BtnON->isEnabled());

  box.ClearRecord();
  form_->BtnON->click();
  EXPECT_TRUE(box.SupplyOn());
  EXPECT_EQ(Commands(box, 'W'), 1);
  EXPECT_TRUE(form_->BtnON->isEnabled());
  // The tick finds the same chip at the same address: no second reload.
  ScanTick();
  EXPECT_EQ(Commands(box, 'W'), 1);
  EXPECT_EQ(form_->StatusPanelText(1), "Chip is powered");
  EXPECT_FALSE(form_->BtnON->isEnabled());
}

TEST_F(PollCycleTest, PowerOnWithTwoChipsWarnsAndDoesNotReload) {
  sim::VirtualBox& box = AddBox();
  box.AddChip(1);
  Start();
  form_->BtnOFFClick();
  box.ClearRecord();
  form_->BtnONClick();
  EXPECT_EQ(dialogs_.messages, std::vector<platform::UserMessage>{kMoreThanOneChip});
  EXPECT_EQ(Commands(box, 'W'), 0);
}

TEST_F(PollCycleTest, ContinuousRefreshDecidesWhetherRefreshCanBeUsed) {
  AddBox();
  Start();
  ScanTick();
  form_->CbBeriSkoz->setChecked(false);
  EXPECT_TRUE(form_->Btn_AR_pos->isEnabled());
  form_->CbBeriSkoz->setChecked(true);
  EXPECT_FALSE(form_->Btn_AR_pos->isEnabled());
}

TEST_F(PollCycleTest, ATickWhileAnEarlierTickShowsABoxReturnsAtOnce) {
  sim::VirtualBox& box = AddBox();
  box.AddChip(1);
  Start();
  std::size_t sentByNestedTicks = 0;
  bool busyWhileOpen = false;
  dialogs_.whileOpen = [&](const platform::UserMessage&) {
    busyWhileOpen = state_.PollBusy;
    const std::size_t before = box.SentBytes().size();
    // The timer keeps firing while the box is open, in and out of the scan
    // window.
    for (int i = 0; i < 40; ++i) {
      clock_.AdvanceMs(50);
      form_->Timer1Timer();
    }
    sentByNestedTicks = box.SentBytes().size() - before;
  };
  ScanTick();
  EXPECT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_TRUE(busyWhileOpen);
  EXPECT_EQ(sentByNestedTicks, 0u);
  EXPECT_FALSE(state_.PollBusy);

  // The next tick runs in full again.
  dialogs_.whileOpen = nullptr;
  box.ClearRecord();
  QuietTick();
  EXPECT_EQ(Commands(box, 'V'), 1);
}

TEST_F(PollCycleTest, AReconnectionFailureIsShownOnceUntilTheDeviceListChanges) {
  AddBox("ORX001");
  driver_.ForceStatus(sim::FtCall::OpenEx, FT_DEVICE_NOT_OPENED, -1);
  Start();
  // Start-up's attempt shows the failure; the ticks' attempts do not repeat it.
  const std::vector<std::string> oneFailure{
      "Open_USB_Device_By_Serial_Number - Device not opened...", "Port can not be opened"};
  EXPECT_EQ(dialogs_.Texts(), oneFailure);

  for (int i = 0; i < 40; ++i) {
    QuietTick();
  }
  EXPECT_EQ(dialogs_.messages.size(), 2u);
  EXPECT_GT(driver_.CallCount(sim::FtCall::OpenEx), 40);

  // A second box changes the list: both failures are shown, once.
  dialogs_.messages.clear();
  AddBox("ORX002");
  QuietTick();
  QuietTick();
  EXPECT_EQ(dialogs_.messages.size(), 4u);

  // An attempt that succeeds starts afresh: a later failure is shown again.
  driver_.ClearForcedStatuses();
  QuietTick();
  ASSERT_EQ(form_->StatusPanelText(0), "Interface connected");
  dialogs_.messages.clear();
  driver_.ForceStatus(sim::FtCall::OpenEx, FT_DEVICE_NOT_OPENED, -1);
  for (const auto& box : driver_.Boxes()) {
    box->Unplug();
  }
  QuietTick();
  EXPECT_TRUE(dialogs_.messages.empty());
  for (const auto& box : driver_.Boxes()) {
    box->Plug();
  }
  QuietTick();
  const std::size_t shown = dialogs_.messages.size();
  EXPECT_GT(shown, 0u);
  QuietTick();
  EXPECT_EQ(dialogs_.messages.size(), shown);
}

}  // namespace
}  // namespace orvexa::mainwindow
