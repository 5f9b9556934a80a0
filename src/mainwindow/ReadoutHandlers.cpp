// The live readout of the output registers, whether what it shows is still
// current, and the display mode buttons.
#include <QLabel>
#include <QRadioButton>

#include "AnaloguePanel.h"
#include "Clock.h"
#include "DesktopServices.h"
#include "InterfaceLink.h"
#include "Readout.h"
#include "USBtoOrvexa_Main.h"

namespace orvexa {

namespace {

// A movement of more than this many counts of the current resolution ends a
// running screen saver.
constexpr std::int32_t kWakeThresholdCounts = 10;

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void TForm1::ShowNoReadout() {
  const QString noData = Text(chip::kNoDataText);
  for (QLabel* label : {LblPosRel, LblPosAbs, LblMagnetSt, LblAGCgain, LblTaho}) {
    label->setText(noData);
  }
  LblPosRel->repaint();
}

void TForm1::ShowPositionTexts(const chip::Readout& readout) {
  if (RbNumber->isChecked()) {
    LblPosRel->setText(Text(readout.numberText));
    LabelPOSInc->setText(Text(readout.numberText));
    LabelPOSdeg->setText(Text(chip::DegreesText(state_.RegMirror[32])));
  } else {
    LblPosRel->setText(Text(readout.degreesText));
    LabelPOSdeg->setText(Text(readout.degreesText));
    LabelPOSInc->setText(Text(readout.numberText));
  }
}

void TForm1::ShowReadoutLabels(const chip::Readout& readout) {
  LblPosRel->SetFlagged(readout.relativeRed);
  ShowPositionTexts(readout);
  LblPosAbs->SetFlagged(readout.absoluteRed);
  LblPosAbs->setText(Text(readout.absoluteText));
  LblMagnetSt->SetFlagged(readout.magnet.red);
  LblMagnetSt->setText(Text(readout.magnet.text));
  // Folded away, the window still tells a magnet out of range.
  LabelPOSdeg->SetFlagged(readout.magnet.red);
  LabelPOSInc->SetFlagged(readout.magnet.red);
  LblTaho->setText(Text(readout.speedText));
  LblTaho->SetFlagged(readout.tachoRed);
  LblAGCgain->setText(Text(readout.agcText));
  // The position labels change at once, even while the thread goes on with
  // blocking link traffic.
  LblPosRel->repaint();
  LabelPOSdeg->repaint();
  LabelPOSInc->repaint();
}

void TForm1::RefreshReadout() {
  if (!link_.ReadOutputs(state_.ChipAddress)) {
    NoteReadout(false);
    ShowNoReadout();
    return;
  }
  NoteReadout(true);
  const chip::Readout readout = chip::DecodeReadout(state_);
  ShowReadoutLabels(readout);
  if (Form2 != nullptr) {
    Form2->UpdateDial(readout.positionFraction, readout.tachoFraction);
  }
  WakeScreenSaverOnMove(readout.positionCounts);
}

void TForm1::NoteReadout(bool fresh) {
  lastReadoutFailed_ = !fresh;
  if (fresh) {
    lastReadoutTick_ = services_.clock.TickCount();
  }
  SetReadoutStale(!fresh);
}

void TForm1::CheckReadoutAge() {
  // Unsigned arithmetic: a wrap of the tick count does no harm.
  const bool old =
      lastReadoutTick_ && services_.clock.TickCount() - *lastReadoutTick_ > kStaleAfterMs;
  SetReadoutStale(lastReadoutFailed_ || old);
}

void TForm1::SetReadoutStale(bool stale) {
  if (stale == readoutStale_) {
    return;
  }
  readoutStale_ = stale;
  for (ReadoutLabel* label :
       {LblPosRel, LblPosAbs, LblMagnetSt, LblAGCgain, LblTaho, LabelPOSdeg, LabelPOSInc}) {
    label->SetStale(stale);
  }
  emit ReadoutStaleChanged(stale);
}

void TForm1::WakeScreenSaverOnMove(std::int32_t positionCounts) {
  if (std::abs(positionCounts - state_.LastWakeValue) <= kWakeThresholdCounts) {
    return;
  }
  state_.LastWakeValue = positionCounts;
  ScreenSaver& screenSaver = services_.screenSaver;
  if (!screenSaver.IsRunning().value_or(false)) {
    return;
  }
  const std::intptr_t window = screenSaver.FindScreenSaverWindow();
  if (window != ScreenSaver::kNoWindow) {
    screenSaver.SendShiftKey(window);
  }
}

void TForm1::Btn_AR_posClick() {
  RefreshReadout();
}

void TForm1::RbNumberClick() {
  if (RbNumber->isChecked()) {
    ShowPositionTexts(chip::DecodeReadout(state_));
  }
}

void TForm1::RbdegreesClick() {
  if (Rbdegrees->isChecked()) {
    ShowPositionTexts(chip::DecodeReadout(state_));
  }
}

}  // namespace orvexa
