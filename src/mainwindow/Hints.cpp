// The hints of the main window's controls.
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include "widgets/GlyphButton.h"
#include "widgets/RadioGroup.h"

#include "mainwindow/USBtoOrvexa_Main.h"

namespace orvexa::mainwindow {

namespace {

// How long a hint stays before it hides.
constexpr int kHintMs = 7000;

}  // namespace

// Gives the controls their hint texts from one table, then puts the same display time on the hint
// of each child that has one. The controls must exist by then, so it has to run after
// CreateControls.
void TForm1::AssignHints() {
  // The pairs hold QWidget pointers, and a control's pointer converts to one only where its class
  // is fully declared, hence the widget headers above. A hint on a group box also serves children
  // inside it that have none, since Qt hands their tooltip request up to the parent: RbNumber
  // shows its own text, while the bare area of the box shows that of GbRelativePosition.
  const std::pair<QWidget*, const char*> hints[] = {
      {Btn_AR_pos, "Refreshes the data."},
      {CbBeriSkoz, "Enables the continious data refrsh. The refresh rate is 50ms."},
      {CbRelPosPnl, "Graphical interpretation of the relative position and tacho."},
      {cbDisplay, "Graphical interpretation of the relative position and tacho."},
      {cbChart, "Position, speed and AGC over time, and the recording of the readouts."},
      {GbRelativePosition, "Relative position."},
      {RbNumber,
       "Relative position will be shown in number. The current resolution defines the range."},
      {Rbdegrees, "The relative position will be shown in degrees."},
      {GbAbsolutePosition, "Absolute position."},
      {GbTachoInf, "Speed information. The full range can be selected from 16Hz to 2048Hz."},
      {GbMagnetStatus, "The status of magnetic signal."},
      {GbAGCgain, "The AGC gain status."},
      {BtnON, "Turn the supply voltage ON."},
      {BtnOFF, "Turn the supply voltage OFF"},
      {BtnProg, "Store the settings in EEPROM"},
      {BtnRead,
       "Read the settings stored in EEPROM. The registers are updated according to the EEPROM "
       "contents."},
      {BtnSave, "Saves the current settings from registers to the file."},
      {BtnLoad, "Loads the settings from the file to the registers."},
      {BtnDolociNaslov, "Sets the new address. The addres can be in a range between 0 and 127."},
      {BtnPresetZero, "Sets the new zero position"},
      {BtnZeroCurrentPos, "Sets the current position to zero"},
      {RgACC, "Selects the interpolation factor."},
      {RgREG35,
       "Selects the regulator voltage. If 5V power supply is used than 3.3V is recommended. If "
       "3.3V supply is used than 3V settings is recomended."},
      {RgPdee, "Enables the autonomous power down mode."},
      {RgPDTR, "Selects the power down duty ratio between active and non-active time."},
      {RgBufSel,
       "Selects the outputs on the W/Ncos, V/PSin, U/NSin, Td/PCos pins. If the diferentiall "
       "analogue outputs are not used than it is recommended to set the outputs as UVW."},
      {RgUVW, "Selects the number of UVW pole pairs"},
      {RgSign, "Select the output direction."},
      {RgDACT, "Selects the output on Vout/Tout pin."},
      {RgDAC, "Selects the number of period of linear voltage output per revolution."},
      {RgSTH,
       "Selects the tacho meassuring range. Use lower resolution settings at higher meassuring "
       "ranges."},
      {RgSSI, "Selects the SSI mode"},
      {RgAGCDis, "Disables or enables the AGC"},
      {RgMONAGC,
       "Selects the Error pin information. The output information can be analogue error signal "
       "or amplitude level information."},
      {RgPDint, "Interpolator can be switched off if it is not used."},
      {RgABRiDis, "Incremental outputs can be switched off if not used."},
  };
  // The pointers are used without a check, so a control not yet created would crash here. A
  // control listed twice would keep the later text.
  for (const auto& [control, hint] : hints) {
    control->setToolTip(hint);
  }
  // findChildren descends through all levels, so this also reaches hints set elsewhere, such as
  // those CreateHeaderControls gives SpeedButtonHide and Image321. A hint first set after this
  // call, on a control that has none now, keeps Qt's own duration.
  for (QWidget* control : findChildren<QWidget*>()) {
    if (!control->toolTip().isEmpty()) {
      control->setToolTipDuration(kHintMs);
    }
  }
}

}  // namespace orvexa::mainwindow
