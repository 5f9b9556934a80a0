// Showing the configuration that RegMirror holds in the settings controls.
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "chip/AddressAndZero.h"
#include "chip/ConfigFields.h"
#include "chip/DerivedValues.h"
#include "chip/Readout.h"
#include "mainwindow/USBtoOrvexa_Main.h"
#include "panel/AnaloguePanel.h"
#include "widgets/RadioGroup.h"

namespace orvexa::mainwindow {

namespace {

constexpr int kNumberPointSize = 20;
constexpr int kDegreesPointSize = 18;
constexpr int kViewDegreeDecimals = 4;

}  // namespace

// The lookup is by Qt object name, so each entry of kConfigFields needs a RadioGroup named exactly
// as its controlName: ShowConfiguration uses the result without a null test.
widgets::RadioGroup* TForm1::FieldControl(const chip::FieldDef& def) const {
  return findChild<widgets::RadioGroup*>(
      QString::fromUtf8(def.controlName.data(), static_cast<qsizetype>(def.controlName.size())));
}

// A name that matches no child widget is skipped. When two entries name the same control, the
// later one decides.
void TForm1::ApplyDependentEnables(const std::vector<chip::ControlEnable>& enables) {
  for (const chip::ControlEnable& enable : enables) {
    const QString name =
        QString::fromUtf8(enable.control.data(), static_cast<qsizetype>(enable.control.size()));
    if (QWidget* control = findChild<QWidget*>(name)) {
      control->setEnabled(enable.enabled);
    }
  }
}

void TForm1::ShowConfiguration() {
  // The selections made here raise the groups' click events; they must not
  // reach the chip.
  state_.FieldEditsArmed = false;
  const auto& mirror = state_.RegMirror;
  EdNaslovCipa->setText(QString::fromStdString(chip::AddressText(mirror[48])));
  EdPosZ->setText(QString::fromStdString(chip::ZeroPositionText(mirror[49])));
  for (const chip::FieldDef& def : chip::kConfigFields) {
    // Each field is decoded from its own register word, and its dependent controls follow the item
    // just selected, so a field later in the table has the last word on a shared control.
    const int item = chip::DecodeItem(def, mirror[def.reg]);
    FieldControl(def)->SetItemIndex(item);
    ApplyDependentEnables(chip::DependentEnables(def.field, item));
  }
  // This updates state_ before DecodeReadout takes it below, so the labels and the dial follow the
  // configuration now in the mirror.
  chip::SetDerivedValues(state_);
  PassTachoRangeToPanel();

  QFont positionFont = LblPosRel->font();
  positionFont.setPointSize(RbNumber->isChecked() ? kNumberPointSize : kDegreesPointSize);
  LblPosRel->setFont(positionFont);
  const chip::Readout readout =
      chip::DecodeReadout(state_, Rbdegrees->isChecked() ? kViewDegreeDecimals : 2);
  ShowReadoutLabels(readout);
  if (Form2 != nullptr) {
    Form2->UpdateDial(readout.positionFraction, readout.tachoFraction);
    // Labels and needle agree after a reload with another tacho range.
    if (Form2->RadioButton2->isChecked()) {
      Form2->SkalaJeTaho();
    }
  }
  // Until this line SetChipAddressFromField and SetZeroPositionFromField return at once. An early
  // return added above would leave them disabled.
  state_.FieldEditsArmed = true;
}

}  // namespace orvexa::mainwindow
