// The chip's bus address and zero position.
#include <QLineEdit>

#include <algorithm>

#include "chip/AddressAndZero.h"
#include "chip/RegisterMap.h"
#include "mainwindow/USBtoOrvexa_Main.h"
#include "platform/UserDialogs.h"
#include "widgets/BusyCursor.h"

namespace orvexa::mainwindow {

namespace {

constexpr const char* kErrorCaption = "Error";
constexpr std::string_view kNumbersOnlyText = "Please enter numbers only.";
constexpr std::string_view kAddressRangeText = "The address must be between 0 and 127";
constexpr std::string_view kZeroRangeText = "The value must be between 0 and 4095.";
// Larger than every value a field accepts, so a long text stays too large.
constexpr int kBeyondAnyField = 100000;

// Only the characters '0' to '9', not other digits of other scripts.
bool OnlyDigits(const QString& text) {
  for (const QChar c : text) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
      return false;
    }
  }
  return true;
}

// The value of a text of digits; 0 for an empty text.
int DecimalValue(const QString& text) {
  int value = 0;
  for (const QChar c : text) {
    value = std::min(value * 10 + (c.unicode() - '0'), kBeyondAnyField);
  }
  return value;
}

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

void TForm1::BtnDolociNaslovClick() {
  SetChipAddressFromField();
}

void TForm1::EdNaslovCipaExit() {
  SetChipAddressFromField();
}

void TForm1::BtnPresetZeroClick() {
  SetZeroPositionFromField();
}

void TForm1::EdPosZExit() {
  SetZeroPositionFromField();
}

void TForm1::SetChipAddressFromField() {
  if (!state_.FieldEditsArmed) {
    return;
  }
  WaitPollIdle();
  const QString text = EdNaslovCipa->text();
  const QString present = QString::number(int{state_.ChipAddress});
  if (!OnlyDigits(text)) {
    ShowEditingError(kNumbersOnlyText);
    EdNaslovCipa->setText(present);
    EdNaslovCipa->setFocus();
    return;
  }
  // An empty field names no address: it shows the present one again.
  if (text.isEmpty()) {
    EdNaslovCipa->setText(present);
    return;
  }
  const int address = DecimalValue(text);
  if (address > chip::kMaxAddress) {
    ShowEditingError(kAddressRangeText);
    EdNaslovCipa->setText(present);
    EdNaslovCipa->setFocus();
    return;
  }
  EdNaslovCipa->setText(QString::number(address));
  bool set = false;
  {
    const widgets::BusyCursor busy;
    set = chip::SetChipAddress(link_, static_cast<std::uint8_t>(address));
  }
  if (!set) {
    ShowEditingError(chip::kAddressChangeFailedText);
    EdNaslovCipa->setFocus();
  }
}

void TForm1::SetZeroPositionFromField() {
  if (!state_.FieldEditsArmed) {
    return;
  }
  WaitPollIdle();
  const QString text = EdPosZ->text();
  if (!OnlyDigits(text)) {
    ShowEditingError(kNumbersOnlyText);
    EdPosZ->setText(Text(chip::ZeroPositionText(state_.RegMirror[chip::kRegConfig1])));
    EdPosZ->setFocus();
    return;
  }
  const int zeroPosition = DecimalValue(text);
  if (zeroPosition > chip::kMaxZeroPosition) {
    ShowEditingError(kZeroRangeText);
    EdPosZ->setText(Text(chip::ZeroPositionText(state_.RegMirror[chip::kRegConfig1])));
    EdPosZ->setFocus();
    return;
  }
  // The field keeps the text as typed, leading zeros too.
  bool set = false;
  {
    const widgets::BusyCursor busy;
    set = chip::SetZeroPosition(link_, static_cast<std::uint16_t>(zeroPosition));
  }
  if (!set) {
    ShowEditingError(chip::kZeroChangeFailedText);
  }
}

// Also the analogue panel's zero spot: both make the current absolute
// position the zero position.
void TForm1::BtnZeroCurrentPosClick() {
  chip::ZeroResult result;
  {
    const widgets::BusyCursor busy;
    result = chip::ZeroAtCurrentPosition(link_);
  }
  switch (result.outcome) {
    case chip::ZeroOutcome::NoOutputs:
      break;
    case chip::ZeroOutcome::Refused:
      dialogs_.ShowWarning(kErrorCaption, std::string(chip::kZeroChangeFailedText));
      break;
    case chip::ZeroOutcome::Zeroed:
      EdPosZ->setText(QString::fromStdString(result.zeroText));
      break;
  }
}

}  // namespace orvexa::mainwindow
