// The fifteen settings radio groups, each writing its field to the chip, and
// the events of the configuration editing controls.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>

#include "chip/ConfigFields.h"
#include "chip/FieldEditing.h"
#include "mainwindow/USBtoOrvexa_Main.h"
#include "panel/AnaloguePanel.h"
#include "platform/UserDialogs.h"
#include "widgets/BusyCursor.h"
#include "widgets/GlyphButton.h"
#include "widgets/RadioGroup.h"

namespace orvexa::mainwindow {

namespace {

constexpr const char* kErrorCaption = "Error";

}  // namespace

void TForm1::WireEditingHandlers() {
  const std::pair<widgets::RadioGroup*, void (TForm1::*)()> fieldGroups[] = {
      {RgREG35, &TForm1::RgREG35Click},     {RgPdee, &TForm1::RgPdeeClick},
      {RgPDTR, &TForm1::RgPDTRClick},       {RgAGCDis, &TForm1::RgAGCDisClick},
      {RgPDint, &TForm1::RgPDintClick},     {RgSign, &TForm1::RgSignClick},
      {RgMONAGC, &TForm1::RgMONAGCClick},   {RgBufSel, &TForm1::RgBufSelClick},
      {RgABRiDis, &TForm1::RgABRiDisClick}, {RgACC, &TForm1::RgACCClick},
      {RgUVW, &TForm1::RgUVWClick},         {RgSTH, &TForm1::RgSTHClick},
      {RgSSI, &TForm1::RgSSIClick},         {RgDAC, &TForm1::RgDACClick},
      {RgDACT, &TForm1::RgDACTClick},
  };
  for (const auto& [group, handler] : fieldGroups) {
    connect(group, &widgets::RadioGroup::Click, this, handler);
  }
  const std::pair<QPushButton*, void (TForm1::*)()> buttons[] = {
      {BtnDolociNaslov, &TForm1::BtnDolociNaslovClick},
      {BtnPresetZero, &TForm1::BtnPresetZeroClick},
      {BtnProg, &TForm1::BtnProgClick},
      {BtnRead, &TForm1::BtnReadClick},
      {BtnSave, &TForm1::BtnSaveClick},
      {BtnLoad, &TForm1::BtnLoadClick},
  };
  for (const auto& [button, handler] : buttons) {
    connect(button, &QPushButton::clicked, this, handler);
  }
  // The application reports a focus change once the field has finished
  // losing the focus, so the exit handlers may give it back.
  connect(qApp, &QApplication::focusChanged, &fieldExitWatch_,
          [this](QWidget* left, QWidget* entered) { RunFieldExit(left, entered); });
}

void TForm1::RunFieldExit(QWidget* left, QWidget* entered) {
  // Only a move to another control of this window leaves the field: not the
  // window losing the activation (another program, a message box), and not
  // the field being disabled, which moves the focus on by itself.
  if (left != EdNaslovCipa && left != EdPosZ) {
    return;
  }
  if (entered == nullptr || entered->window() != this || !left->isEnabled() || runningFieldExit_) {
    return;
  }
  const QScopedValueRollback running(runningFieldExit_, true);
  if (left == EdNaslovCipa) {
    EdNaslovCipaExit();
  } else {
    EdPosZExit();
  }
}

void TForm1::ShowEditingError(std::string_view text) {
  dialogs_.ShowWarning(kErrorCaption, std::string(text));
}

void TForm1::EditConfigField(const chip::FieldDef& def) {
  if (!state_.FieldEditsArmed) {
    return;
  }
  WaitPollIdle();
  const int item = FieldControl(def)->ItemIndex();
  ApplyDependentEnables(chip::StepsBeforeWrite(state_, def.field, item));
  PassTachoRangeToPanel();
  bool written = false;
  {
    const widgets::BusyCursor busy;
    written = chip::WriteFieldItem(link_, def.field, item);
  }
  if (!written) {
    // The window never shows an item the chip does not hold.
    ShowHeldItem(def);
    ShowEditingError(chip::FailureMessage(def));
    return;
  }
  if (def.redrawsTachoScale && Form2 != nullptr && Form2->RadioButton2->isChecked()) {
    Form2->SkalaJeTaho();
  }
}

void TForm1::ShowHeldItem(const chip::FieldDef& def) {
  // RegMirror holds the register as read just before the write, or as last
  // read when that read failed.
  const int held = chip::DecodeItem(def, state_.RegMirror[def.reg]);
  state_.FieldEditsArmed = false;
  FieldControl(def)->SetItemIndex(held);
  state_.FieldEditsArmed = true;
  ApplyDependentEnables(chip::StepsBeforeWrite(state_, def.field, held));
  PassTachoRangeToPanel();
}

void TForm1::RgREG35Click() {
  EditConfigField(chip::Field(chip::ConfigField::REG35));
}
void TForm1::RgPdeeClick() {
  EditConfigField(chip::Field(chip::ConfigField::PDEE));
}
void TForm1::RgPDTRClick() {
  EditConfigField(chip::Field(chip::ConfigField::PDTR));
}
void TForm1::RgAGCDisClick() {
  EditConfigField(chip::Field(chip::ConfigField::AGCdis));
}
void TForm1::RgPDintClick() {
  EditConfigField(chip::Field(chip::ConfigField::PDint));
}
void TForm1::RgSignClick() {
  EditConfigField(chip::Field(chip::ConfigField::SIGN));
}
void TForm1::RgMONAGCClick() {
  EditConfigField(chip::Field(chip::ConfigField::MONAGC));
}
void TForm1::RgBufSelClick() {
  EditConfigField(chip::Field(chip::ConfigField::BufSel));
}
void TForm1::RgABRiDisClick() {
  EditConfigField(chip::Field(chip::ConfigField::ABRiDis));
}
void TForm1::RgACCClick() {
  EditConfigField(chip::Field(chip::ConfigField::ACC));
}
void TForm1::RgUVWClick() {
  EditConfigField(chip::Field(chip::ConfigField::UVW));
}
void TForm1::RgSTHClick() {
  EditConfigField(chip::Field(chip::ConfigField::STH));
}
void TForm1::RgSSIClick() {
  EditConfigField(chip::Field(chip::ConfigField::SSI));
}
void TForm1::RgDACClick() {
  EditConfigField(chip::Field(chip::ConfigField::DAC));
}
void TForm1::RgDACTClick() {
  EditConfigField(chip::Field(chip::ConfigField::DACT));
}

}  // namespace orvexa::mainwindow
