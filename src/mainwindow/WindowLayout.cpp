// Folding the settings area away, showing and hiding the analogue panel, and
// the logo link.
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include "mainwindow/LogoImage.h"
#include "mainwindow/USBtoOrvexa_Main.h"
#include "panel/AnaloguePanel.h"
#include "platform/Clock.h"
#include "platform/DesktopServices.h"
#include "widgets/CheckedHandlers.h"
#include "widgets/SpeedButton.h"

namespace orvexa::mainwindow {

namespace {

// Outer heights of the main window: with the settings area, and folded to
// the header and the display strip.
constexpr int kSettingsShownHeight = 500;
constexpr int kSettingsFoldedHeight = 118;
// Lets the panel take its new place and size before it is shown.
constexpr std::uint32_t kPanelSettleMs = 10;

}  // namespace

void TForm1::WireMonitoringHandlers() {
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(BtnON, &QPushButton::clicked, this, [this] { BtnONClick(); });
  connect(BtnOFF, &QPushButton::clicked, this, [this] { BtnOFFClick(); });
  widgets::OnCheckedChange(CbBeriSkoz, [this] { CbBeriSkozClick(); });
  connect(SpeedButtonHide, &widgets::SpeedButton::clicked, this,
          [this] { SpeedButtonHideClick(); });
  connect(SpeedButtonHide, &widgets::SpeedButton::mouseEntered, this,
          [this] { SpeedButtonHideMouseEnter(); });
  widgets::OnCheckedChange(cbDisplay, [this] { cbDisplayClick(); });
  widgets::OnCheckedChange(cbChart, [this] { cbChartClick(); });
  widgets::OnCheckedChange(CbRelPosPnl, [this] { CbRelPosPnlClick(); });
  connect(Image321, &LogoImage::clicked, this, [this] { Image321Click(); });
  connect(ButtonSaveDisplaySettings, &QPushButton::clicked, this,
          [this] { ButtonSaveDisplaySettingsClick(); });
  connect(ButtonLoadDisplaySettings, &QPushButton::clicked, this,
          [this] { ButtonLoadDisplaySettingsClick(); });
  // The panel's deactivation is connected by SetPanel: the panel is made
  // after the main window.
}

void TForm1::SpeedButtonHideClick() {
  if (SpeedButtonHide->Down()) {
    ShowSettingsArea();
  } else {
    FoldSettingsArea();
  }
}

void TForm1::ShowSettingsArea() {
  SetOuterHeight(kSettingsShownHeight);
  if (cbDisplay->isChecked()) {
    SetDisplaySettingsButtonsVisible(true);
  }
  PanelHiddenDisplay->hide();
}

void TForm1::FoldSettingsArea() {
  // The header and the display strip stay in view; the settings area below
  // them is cut off. The width is not touched.
  SetOuterHeight(kSettingsFoldedHeight);
  SetDisplaySettingsButtonsVisible(false);
  PanelHiddenDisplay->show();
}

void TForm1::UnfoldSettingsArea() {
  if (SpeedButtonHide->Down()) {
    return;
  }
  SpeedButtonHide->SetDown(true);
  ShowSettingsArea();
}

void TForm1::SetDisplaySettingsButtonsVisible(bool visible) {
  ButtonSaveDisplaySettings->setVisible(visible);
  ButtonLoadDisplaySettings->setVisible(visible);
}

void TForm1::SpeedButtonHideMouseEnter() {
  SpeedButtonHide->setToolTip(SpeedButtonHide->Down() ? "Hide settings" : "Show settings");
}

void TForm1::cbDisplayClick() {
  if (state_.ChipPowered) {
    RefreshReadout();  // so that the panel shows current values
  }
  LoadDisplaySettings();
  services_.clock.Sleep(kPanelSettleMs);
  if (Form2 != nullptr) {
    Form2->repaint();
    Form2->setVisible(cbDisplay->isChecked());
  }
  // The first showing centres the panel over the main window; this moves it
  // back to its stored place and size.
  LoadDisplaySettings();
  if (cbDisplay->isChecked()) {
    if (SpeedButtonHide->Down()) {
      SetDisplaySettingsButtonsVisible(true);
    }
  } else {
    SetDisplaySettingsButtonsVisible(false);
    // As when the panel is left for the main window: the settings area comes
    // back, so the show/hide button always tells what the window shows.
    UnfoldSettingsArea();
  }
}

void TForm1::CbRelPosPnlClick() {
  if (state_.ChipPowered) {
    RefreshReadout();
  }
  if (Form2 != nullptr) {
    Form2->setVisible(CbRelPosPnl->isChecked());
  }
}

void TForm1::Image321Click() {
  // A failure of the desktop to open the address is not reported.
  services_.urlOpener.Open(services_.makerWebAddress);
}

void TForm1::PanelDeactivated() {
  UnfoldSettingsArea();
}

}  // namespace orvexa::mainwindow
