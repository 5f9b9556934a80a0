// The 50 ms poll cycle: it keeps the link to the interface box open, shows
// whether the box is connected and the chip powered, enables the controls to
// match, finds the one chip on the bus and loads its configuration, and keeps
// the readout running. Also the chip power buttons, the continuous refresh
// box, and the reload of the whole configuration.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <optional>

#include "chart/ChartWindow.h"
#include "chip/ConfigurationReading.h"
#include "link/InterfaceLink.h"
#include "mainwindow/StatusBar.h"
#include "mainwindow/USBtoOrvexa_Main.h"
#include "panel/AnaloguePanel.h"
#include "platform/Clock.h"
#include "widgets/BusyCursor.h"
#include "widgets/GlyphButton.h"
#include "widgets/RadioGroup.h"

namespace orvexa::mainwindow {

namespace {

constexpr std::uint32_t kDeviceListPeriodMs = 1000;
// The bus scan runs only on a tick in the first timer interval of each
// period of the tick count, so at most about once a second.
constexpr std::uint32_t kScanPeriodMs = 1000;

constexpr const char* kErrorCaption = "Error";
constexpr const char* kMoreThanOneChipText = "It is not allowed to connected more than one Orvexa!";
constexpr const char* kReadingFailedText = "The reading was unsuccessful.";
constexpr const char* kChipPoweredText = "Chip is powered";
constexpr const char* kNoChipAnswersText = "No chip answers: check the chip and its cable";
constexpr const char* kNoChipAnswersHint =
    "The chip supply is on, but no chip answered the bus scan. Check that the chip is in its "
    "place, that its cable to the box is plugged in at both ends and whole, and that the supply "
    "reaches the chip.";

void SetEnabled(std::initializer_list<QWidget*> controls, bool enabled) {
  for (QWidget* control : controls) {
    control->setEnabled(enabled);
  }
}

}  // namespace

void TForm1::Timer1Timer() {
  // The timer keeps firing while a message box of a tick is open; such a
  // tick returns at once, so ticks never nest and boxes never pile up. No
  // readout is made meanwhile, and the views must not go on looking live.
  if (state_.PollBusy) {
    CheckReadoutAge();
    return;
  }
  state_.PollBusy = true;
  platform::Clock& clock = services_.clock;

  if (clock.TickCount() - state_.LastDeviceListTick > kDeviceListPeriodMs) {
    // Closing the panel with its own close box unticks "Show Display" here.
    cbDisplay->setChecked(Form2 != nullptr && Form2->isVisible());
    cbChart->setChecked(Chart->isVisible());
    link_.ListDevices(false);
    state_.LastDeviceListTick = clock.TickCount();
  }
  if (state_.FTHandle == 0) {
    // A box opened now starts a record of its own.
    state_.Replies.Clear();
    reconnection_.Attempt(link_);
  }
  if (state_.FTHandle == 0) {
    state_.ChipPowered = false;
  }
  NoteBoxInUse();

  PollState found = PollState::NoInterface;
  if (link_.LinkAlive()) {
    found = state_.ChipPowered ? PollState::ChipPowered : PollState::ChipNotPowered;
  }
  found = HoldReadoutOverOutage(found);
  ShowPollState(found);

  bool ok = found == PollState::ChipPowered;
  const auto scanWindow = static_cast<std::uint32_t>(Timer1->interval());
  if (ok && clock.TickCount() % kScanPeriodMs < scanWindow) {
    ok = ScanForTheChip();
  }
  if (state_.FoundAddresses.size() != 1) {
    ok = false;
  }
  EnableSettingsControls(ok);

  // Runs whether or not a chip was found; the read goes to ChipAddress.
  if (state_.ChipPowered && CbBeriSkoz->isChecked()) {
    RefreshReadout();
  } else {
    TellChartWhyNoReadout(found);
  }
  CheckReadoutAge();
  ShowLinkHealth();
  ExpireStatusNote();
  state_.PollBusy = false;
}

void TForm1::ShowPollState(PollState found) {
  switch (found) {
    case PollState::NoInterface:
      StBar1->SetPanelText(0, "Interface not connected");
      StBar1->SetPanelText(1, "");
      SetEnabled({BtnON, BtnOFF}, false);
      // Unticking runs CbBeriSkozClick, which enables "Refresh "; the state
      // below is the one the tick ends with.
      CbBeriSkoz->setChecked(false);
      SetEnabled({CbBeriSkoz, Btn_AR_pos, RbNumber, Rbdegrees, BtnProg, BtnRead}, false);
      ShowNoReadout();
      NoteReadout(false);  // what the other views keep is no longer current
      // Nothing is known of the bus behind a box that is gone: the chip
      // found after the reconnection loads its configuration again.
      state_.FoundAddresses.clear();
      ForgetFoundChips();
      ForgetBusAnswer();
      break;
    case PollState::ChipNotPowered:
      StBar1->SetPanelText(0, "Interface connected");
      StBar1->SetPanelText(1, "Chip is not powered");
      ForgetBusAnswer();
      BtnON->setEnabled(true);
      SetEnabled({BtnOFF, Btn_AR_pos, CbBeriSkoz, GbRelativePosition, RbNumber, Rbdegrees, BtnProg,
                  BtnRead},
                 false);
      break;
    case PollState::ChipPowered:
      StBar1->SetPanelText(0, "Interface connected");
      ShowBusAnswer(busEmpty_);
      BtnON->setEnabled(false);
      Btn_AR_pos->setEnabled(!CbBeriSkoz->isChecked());
      SetEnabled({BtnOFF, GbRelativePosition, RbNumber, Rbdegrees}, true);
      break;
  }
}

bool TForm1::ScanForTheChip() {
  std::optional<std::uint8_t> previous;
  if (state_.FoundAddresses.size() == 1) {
    previous = state_.FoundAddresses.front();
  }
  if (!ScanTheBus()) {
    return false;
  }
  NoteFoundChips();
  if (state_.FoundAddresses.size() > 1) {
    return false;
  }
  state_.ChipAddress = state_.FoundAddresses.front();
  // The configuration is loaded when a chip is first found, and again when
  // the one chip answers at another address.
  if (previous != state_.ChipAddress) {
    ReloadConfiguration();
  }
  return true;
}

bool TForm1::ScanTheBus() {
  const bool found = link_.ScanBus();
  // A scan that no chip answers fails as well; the box's end byte on time
  // tells it from a scan that got no proper reply, which says nothing of
  // the bus.
  if (found || state_.Replies.LastOnTime()) {
    ShowBusAnswer(state_.FoundAddresses.empty());
  }
  return found;
}

void TForm1::ShowBusAnswer(bool empty) {
  busEmpty_ = empty;
  // "Chip is powered" alone reads as if all were well while every readout
  // fails.
  StBar1->SetPanelText(1, empty ? kNoChipAnswersText : kChipPoweredText);
  StBar1->PanelLabel(1)->setToolTip(empty ? kNoChipAnswersHint : QString());
}

void TForm1::ForgetBusAnswer() {
  busEmpty_ = false;
  StBar1->PanelLabel(1)->setToolTip({});
}

void TForm1::EnableSettingsControls(bool enabled) {
  SetEnabled({RgACC, RgDACT, RgBufSel, RgSign, RgSSI, RgREG35, RgPdee, RgAGCDis, RgMONAGC, RgPDint,
              RgABRiDis, GbChipAddress, EdNaslovCipa, BtnDolociNaslov, EdPosZ, BtnPresetZero,
              BtnProg, BtnRead, CbBeriSkoz},
             enabled);
  // These follow the configuration while a chip is served (the configuration
  // view and the field handlers enable them).
  if (!enabled) {
    SetEnabled({RgDAC, RgSTH, RgUVW, RgPDTR}, false);
  }
}

void TForm1::NoteFoundChips() {
  std::vector<std::uint8_t> found = state_.FoundAddresses;
  std::sort(found.begin(), found.end());
  // Every scan finds the same chips again; they are told of once, not in a
  // new box every second.
  const bool changed = found != knownChips_;
  knownChips_ = std::move(found);
  if (changed && knownChips_.size() > 1) {
    ShowMoreThanOneChipWarning();
  }
}

void TForm1::ForgetFoundChips() {
  knownChips_.clear();
}

void TForm1::ShowMoreThanOneChipWarning() {
  dialogs_.ShowWarning(kErrorCaption, kMoreThanOneChipText);
}

void TForm1::ReloadConfiguration() {
  bool read = false;
  {
    const widgets::BusyCursor busy;
    read = chip::ReadConfiguration(link_);
  }
  if (read) {
    // The whole read brought the outputs too.
    NoteReadout(true);
    ShowConfiguration();
  } else {
    // Power-down stays cleared in the chip; the view keeps what it showed.
    dialogs_.ShowWarning(kErrorCaption, kReadingFailedText);
  }
}

void TForm1::BtnONClick() {
  BtnON->setEnabled(false);
  WaitPollIdle();
  bool scanned = false;
  {
    const widgets::BusyCursor busy;
    link_.PowerOn();
    scanned = link_.QueryPower() && ScanTheBus();
  }
  if (scanned) {
    NoteFoundChips();
    if (state_.FoundAddresses.size() == 1) {
      state_.ChipAddress = state_.FoundAddresses.front();
      ReloadConfiguration();
    }
  }
  // The next tick gives the button the state that goes with the power.
  BtnON->setEnabled(true);
}

void TForm1::BtnOFFClick() {
  link_.PowerOff();
  // The same chip keeps its address, so "Power ON" reloads the view, not
  // the next tick.
  ShowNoReadout();
  // What stays shown (the compact readout, the needles) is no longer current,
  // and the chips found after the next power-on are told of afresh.
  NoteReadout(false);
  ForgetFoundChips();
}

void TForm1::CbBeriSkozClick() {
  Btn_AR_pos->setEnabled(!CbBeriSkoz->isChecked());
}

}  // namespace orvexa::mainwindow
