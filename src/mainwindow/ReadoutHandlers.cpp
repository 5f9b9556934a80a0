// The live readout of the output registers, whether what it shows is still
// current, and the display mode buttons.
#include <QLabel>
#include <QRadioButton>

#include <array>

#include "analysis/TimedReadout.h"
#include "chip/Readout.h"
#include "chip/ReadoutRecord.h"
#include "link/InterfaceLink.h"
#include "mainwindow/USBtoOrvexa_Main.h"
#include "panel/AnaloguePanel.h"
#include "platform/Clock.h"
#include "platform/DesktopServices.h"

namespace orvexa::mainwindow {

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

// What a readout label shows: a change of any of it needs a paint.
struct ShownLook {
  QString text;
  QColor colour;
  QFont font;

  static ShownLook Of(const QLabel& label) {
    return {label.text(), label.palette().color(QPalette::WindowText), label.font()};
  }
  bool operator==(const ShownLook& other) const = default;
};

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
  const std::array<ShownLook, 3> before = {ShownLook::Of(*LblPosRel), ShownLook::Of(*LabelPOSdeg),
                                           ShownLook::Of(*LabelPOSInc)};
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
  // blocking link traffic; a still position costs no paint. A change has
  // already asked for an update, and one synchronous repaint paints every
  // label waiting for one.
  const std::array<widgets::ReadoutLabel*, 3> position = {LblPosRel, LabelPOSdeg, LabelPOSInc};
  for (std::size_t i = 0; i < position.size(); ++i) {
    if (position[i]->isVisible() && ShownLook::Of(*position[i]) != before[i]) {
      position[i]->repaint();
      break;
    }
  }
}

void TForm1::RefreshReadout() {
  const std::uint32_t tick = services_.clock.TickCount();
  // The lab's measurements want the time to better than the tick count's
  // millisecond: a magnet turning at half a turn a second moves by two
  // counts in one.
  const analysis::TimedReadout timed = analysis::TakeReadout(link_);
  if (!timed.ok) {
    NoteReadout(false);
    ShowNoReadout();
    FeedChart(chip::FailedReadout(tick), timed);
    return;
  }
  NoteReadout(true);
  FeedChart(chip::RecordReadout(state_, tick), timed);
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
  for (widgets::ReadoutLabel* label :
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
  platform::ScreenSaver& screenSaver = services_.screenSaver;
  if (!screenSaver.IsRunning().value_or(false)) {
    return;
  }
  const std::intptr_t window = screenSaver.FindScreenSaverWindow();
  if (window != platform::ScreenSaver::kNoWindow) {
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

}  // namespace orvexa::mainwindow
