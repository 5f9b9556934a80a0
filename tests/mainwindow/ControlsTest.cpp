// The main window's controls: places, texts, start states and hints, and
// that no caption is cut off in the fonts this system has.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "MainWindowFixture.h"
#include "chip/ConfigFields.h"
#include "chip/FieldItems.h"
#include "mainwindow/LogoImage.h"
#include "widgets/CaptionFit.h"
#include "widgets/GlyphButton.h"
#include "widgets/RadioGroup.h"
#include "widgets/SpeedButton.h"

namespace orvexa::mainwindow {

using testing::MainWindowFixture;

namespace {

// Gives the one text a control shows, whichever property holds it. The table can then compare
// buttons, group boxes, labels and edits through a single column.
QString TextOf(const QWidget* widget) {
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    return button->text();
  }
  if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
    return group->title();
  }
  if (const auto* label = qobject_cast<const QLabel*>(widget)) {
    return label->text();
  }
  if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
    return edit->text();
  }
  // Panels and other widgets without a text of their own end here, so their rows carry an empty
  // text.
  return {};
}

// One expected control. The test looks it up by its object name and compares the other columns
// with the live widget.
struct ControlCase {
  const char* name;
  // Object name of the direct parent, not of some ancestor.
  const char* parent;
  // Relative to the parent, as QWidget::geometry gives it for a child. A row with {} has zero
  // width and height, so QRect::isEmpty is true and the exact comparison is skipped.
  QRect place;  // empty: sized by its content
  const char* text;
  // Compared with isHidden, which tells of the control's own state. The labels inside
  // PanelHiddenDisplay are therefore false here although their panel is hidden and they cannot be
  // seen.
  bool hiddenAtStart;
  const char* hint;
  // Kept inside the frame of its small group box: the designed left edge
  // and width, and at most the designed height.
  bool insideGroupFrame = false;
};

// Shared by the two check boxes that carry the same hint, cbDisplay and CbRelPosPnl.
constexpr const char* kGraphicHint = "Graphical interpretation of the relative position and tacho.";

// Texts and hints are compared character for character, including the spaces around captions and
// the spelling. A change to a string in the form needs the same change here.
const ControlCase kControls[] = {
    {"SpeedButtonHide", "Form1", {0, 0, 40, 36}, "", false, "Show/Hide settings"},
    {"Panel3", "Form1", {0, 46, 678, 18}, "", false, ""},
    {"cbDisplay", "Panel3", {11, 0, 97, 17}, "Show Display", false, kGraphicHint},
    {"ButtonSaveDisplaySettings", "Panel3", {381, 0, 138, 17}, "SAVE DISPLAY SETTINGS", true, ""},
    {"ButtonLoadDisplaySettings", "Panel3", {525, 0, 137, 17}, "LOAD DISPLAY SETTINGS", true, ""},
    {"PanelHiddenDisplay", "Form1", {188, 1, 349, 33}, "", true, ""},
    {"LabelPOSdeg", "PanelHiddenDisplay", {}, "--", false, ""},
    {"LabelPOSInc", "PanelHiddenDisplay", {}, "--", false, ""},
    {"StBar1", "Form1", {0, 444, 670, 18}, "", false, ""},
    {"Label1", "Form1", {571, 454, 15, 13}, "ID:", false, ""},
    {"CbRelPosPnl", "Form1", {0, 500, 154, 17}, "Graphic representation", false, kGraphicHint},
    {"CbBeriSkoz",
     "Form1",
     {16, 81, 87, 27},
     "Continuously refreshed",
     false,
     "Enables the continious data refrsh. The refresh rate is 50ms."},
    {"Btn_AR_pos", "Form1", {109, 84, 59, 24}, "Refresh ", false, "Refreshes the data."},
    {"GbRelativePosition",
     "Form1",
     {13, 119, 155, 73},
     " Relative position ",
     false,
     "Relative position."},
    {"LblPosRel", "GbRelativePosition", {}, "....", false, ""},
    {"RbNumber",
     "GbRelativePosition",
     {3, 53, 62, 17},
     "Number",
     false,
     "Relative position will be shown in number. The current resolution defines the range."},
    {"Rbdegrees",
     "GbRelativePosition",
     {86, 53, 66, 17},
     "Degrees",
     false,
     "The relative position will be shown in degrees."},
    {"GbAbsolutePosition",
     "Form1",
     {13, 193, 155, 38},
     " Absolute position ",
     false,
     "Absolute position."},
    {"LblPosAbs", "GbAbsolutePosition", {}, "....", false, ""},
    {"GbTachoInf",
     "Form1",
     {13, 232, 155, 41},
     " Tacho ",
     false,
     "Speed information. The full range can be selected from 16Hz to 2048Hz."},
    {"LblTaho", "GbTachoInf", {}, "....", false, ""},
    {"GbMagnetStatus",
     "Form1",
     {13, 276, 155, 37},
     "Magnet status",
     false,
     "The status of magnetic signal."},
    {"LblMagnetSt", "GbMagnetStatus", {}, "....", false, ""},
    {"GbAGCgain", "Form1", {13, 313, 155, 38}, "AGC level", false, "The AGC gain status."},
    {"LblAGCgain", "GbAGCgain", {}, "....", false, ""},
    {"BtnON", "Form1", {10, 354, 78, 27}, "Power ON", false, "Turn the supply voltage ON."},
    {"BtnOFF", "Form1", {90, 354, 78, 27}, "Power OFF", false, "Turn the supply voltage OFF"},
    {"BtnProg", "Form1", {10, 384, 78, 27}, "PROG", false, "Store the settings in EEPROM"},
    {"BtnRead",
     "Form1",
     {90, 384, 78, 27},
     "READ",
     false,
     "Read the settings stored in EEPROM. The registers are updated according to the EEPROM "
     "contents."},
    {"BtnSave",
     "Form1",
     {10, 412, 78, 27},
     "SAVE",
     false,
     "Saves the current settings from registers to the file."},
    {"BtnLoad",
     "Form1",
     {90, 412, 78, 27},
     "LOAD",
     false,
     "Loads the settings from the file to the registers."},
    {"GbChipAddress", "Form1", {174, 81, 250, 38}, " Chip address ", false, ""},
    {"EdNaslovCipa", "GbChipAddress", {10, 14, 30, 19}, "00", false, "", true},
    {"BtnDolociNaslov",
     "GbChipAddress",
     {92, 11, 100, 21},
     "Set new address",
     false,
     "Sets the new address. The addres can be in a range between 0 and 127.",
     true},
    {"GbZeroPreset", "Form1", {174, 119, 250, 38}, " Zero position ", false, ""},
    {"EdPosZ", "GbZeroPreset", {10, 13, 60, 19}, "0", false, "", true},
    {"BtnPresetZero",
     "GbZeroPreset",
     {76, 11, 100, 21},
     "Set zero position",
     false,
     "Sets the new zero position",
     true},
    {"BtnZeroCurrentPos",
     "GbZeroPreset",
     {182, 11, 59, 21},
     "Zero",
     false,
     "Sets the current position to zero",
     true},
};

// One expected radio group. Unlike the controls above, these are all direct children of the form,
// so there is no parent column.
struct GroupCase {
  const char* name;
  QRect place;
  const char* caption;
  // The order matters: an item's position is the index that ItemIndex reports and that the
  // configuration view selects. In RgACC, for example, index 2 is 1024 counts.
  QStringList items;
  // Columns the items are spread over. Eight items in 4 columns take two rows, which is why RgACC
  // and RgSTH are 48 high where the single-row groups are 38.
  int columns;
  const char* hint;
};

// The name column does double duty: it finds the widget on the form and also the field definition
// in the chip's table, so both must use the same name.
const GroupCase kGroups[] = {
    {"RgACC",
     {174, 157, 250, 48},
     " Resolution ",
     {"4096", "2048", "1024", "512", "256", "128", "64", "32"},
     4,
     "Selects the interpolation factor."},
    {"RgREG35",
     {174, 205, 250, 38},
     " Regulator voltage ",
     {"3.3 V", "3 V"},
     2,
     "Selects the regulator voltage. If 5V power supply is used than 3.3V is recommended. If "
     "3.3V supply is used than 3V settings is recomended."},
    {"RgPdee",
     {174, 244, 250, 38},
     " Autonomous power down mode ",
     {"Disabled", "Enabled"},
     2,
     "Enables the autonomous power down mode."},
    {"RgPDTR",
     {174, 284, 250, 38},
     " Power down duty ratio (active : inactive) ",
     {"1:128", "1:256", "1:512", "1:1024"},
     4,
     "Selects the power down duty ratio between active and non-active time."},
    {"RgBufSel",
     {174, 324, 250, 38},
     " Bufsel ",
     {"UVW, tacho dir", "Sinusoidal diff."},
     2,
     "Selects the outputs on the W/Ncos, V/PSin, U/NSin, Td/PCos pins. If the diferentiall "
     "analogue outputs are not used than it is recommended to set the outputs as UVW."},
    {"RgUVW",
     {174, 364, 250, 38},
     " UVW - number of pole pairs ",
     {"1", "2", "3", "4", "5", "6", "7", "8"},
     8,
     "Selects the number of UVW pole pairs"},
    {"RgSign",
     {174, 404, 250, 38},
     " Outputs direction ",
     {"CW", "CCW"},
     2,
     "Select the output direction."},
    {"RgDACT",
     {430, 81, 232, 38},
     " Vout/Tout pin function ",
     {"Linear voltage", "Tacho"},
     2,
     "Selects the output on Vout/Tout pin."},
    {"RgDAC",
     {430, 119, 232, 38},
     "Linear voltage period ",
     {"360°", "180°", "90°", "45°"},
     4,
     "Selects the number of period of linear voltage output per revolution."},
    {"RgSTH",
     {430, 157, 232, 48},
     " Tacho measuring range [Hz] ",
     {"2048", "1024", "512", "256", "128", "64", "32", "16"},
     4,
     "Selects the tacho meassuring range. Use lower resolution settings at higher meassuring "
     "ranges."},
    {"RgSSI",
     {430, 205, 232, 77},
     " SSI mode ",
     {"Single data, no ring register", "Ring register, position not refreshed",
      "Ring register, position refreshed"},
     1,
     "Selects the SSI mode"},
    {"RgAGCDis",
     {430, 288, 232, 38},
     " AGC ",
     {"Enabled", "Disabled"},
     2,
     "Disables or enables the AGC"},
    {"RgMONAGC",
     {430, 324, 232, 38},
     " Error pin function ",
     {"Analogue error", "Amplitude level"},
     2,
     "Selects the Error pin information. The output information can be analogue error signal or "
     "amplitude level information."},
    {"RgPDint",
     {430, 364, 232, 38},
     " Interpolator power ",
     {"Enabled", "Disabled"},
     2,
     "Interpolator can be switched off if it is not used."},
    {"RgABRiDis",
     {430, 404, 232, 38},
     " Incremental outputs ",
     {"Enabled", "Disabled"},
     2,
     "Incremental outputs can be switched off if not used."},
};

// Checks the form as it stands right after the start, before any configuration has been shown.
class ControlsTest : public MainWindowFixture {
 protected:
  // No box is added, so what is tested here does not depend on a connected chip. The form is shown
  // first, so that places and hidden states are read from a window that is really up.
  void SetUp() override {
    Start();
    form_->show();
  }
};

TEST_F(ControlsTest, EveryControlHasItsPlaceTextStartStateAndHint) {
  for (const ControlCase& c : kControls) {
    // Names the row in each failure message, since all rows share the same expectations.
    SCOPED_TRACE(c.name);
    QWidget* control = Control(c.name);
    // Must be an ASSERT: the lines below dereference the pointer. A missing control therefore ends
    // the test, and later rows are not looked at.
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->parentWidget()->objectName(), c.parent);
    // These controls have a fixed left edge and width, but their height may give way to the frame,
    // which depends on the font and style. Their y from the table is not compared.
    if (c.insideGroupFrame) {
      // Below the caption and the top frame line, above the bottom one.
      const QWidget* group = control->parentWidget();
      EXPECT_EQ(control->x(), c.place.x());
      EXPECT_EQ(control->width(), c.place.width());
      EXPECT_LE(control->height(), c.place.height());
      // At most 3 pixels may be lost: a button designed 21 high may be 18 to 21.
      EXPECT_GE(control->height(), c.place.height() - 3);
      EXPECT_GE(control->y(), group->contentsRect().top());
      // QRect::bottom is the last row inside the rectangle. In a group 38 high the rows run from 0
      // to 37, so the control may reach row 36 at most and row 37 stays free for the frame.
      EXPECT_LE(control->geometry().bottom(), group->height() - 2);
    } else if (!c.place.isEmpty()) {
      // Position and size must match exactly. Rows with an empty place are left out because their
      // size follows their text and font.
      EXPECT_EQ(control->geometry(), c.place);
    }
    EXPECT_EQ(TextOf(control), QString::fromUtf8(c.text));
    EXPECT_EQ(control->isHidden(), c.hiddenAtStart);
    EXPECT_EQ(control->toolTip(), QString::fromUtf8(c.hint));
    // Holds for every row, so nothing in this table may start disabled, not even the buttons that
    // act on a chip.
    EXPECT_TRUE(control->isEnabled());
  }
}

TEST_F(ControlsTest, EveryRadioGroupHasItsPlaceCaptionItemsAndHint) {
  for (const GroupCase& g : kGroups) {
    SCOPED_TRACE(g.name);
    auto* group = Control<widgets::RadioGroup>(g.name);
    ASSERT_NE(group, nullptr);
    // The groups sit directly on the form, so their places in the table are form coordinates.
    EXPECT_EQ(group->parentWidget(), form_.get());
    EXPECT_EQ(group->geometry(), g.place);
    EXPECT_EQ(group->title(), QString::fromUtf8(g.caption));
    // The question before LOAD names the fields as their captions do.
    const chip::FieldDef* def = chip::FieldByControl(g.name);
    // A group whose name has no field definition stops the test here, before def is used.
    ASSERT_NE(def, nullptr);
    // Only the group's title is trimmed: " Resolution " on the form must equal "Resolution" in the
    // field table.
    EXPECT_EQ(group->title().trimmed().toStdString(), chip::FieldCaption(def->field));
    EXPECT_EQ(group->Items(), g.items);
    EXPECT_EQ(group->Columns(), g.columns);
    // Nothing is selected at the start. The first ShowConfiguration relies on this, as each group
    // then changes its selection.
    EXPECT_EQ(group->ItemIndex(), -1);
    EXPECT_EQ(group->toolTip(), QString::fromUtf8(g.hint));
  }
}

// Covers what the tables have no column for: checked states, input lengths, the timer and the
// right edges of labels sized by their content.
TEST_F(ControlsTest, StartStatesOfTheTwoStateControls) {
  EXPECT_TRUE(form_->SpeedButtonHide->Down());
  for (const QCheckBox* box : {form_->cbDisplay, form_->CbRelPosPnl, form_->CbBeriSkoz}) {
    EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
  }
  EXPECT_TRUE(form_->RbNumber->isChecked());
  EXPECT_FALSE(form_->Rbdegrees->isChecked());
  // Three digits are enough for the highest address, 127.
  EXPECT_EQ(form_->EdNaslovCipa->maxLength(), 3);
  // Four digits are enough for the highest 12-bit zero position, 4095.
  EXPECT_EQ(form_->EdPosZ->maxLength(), 4);
  // In milliseconds. The hint of CbBeriSkoz promises the same 50 ms, so the two must change
  // together.
  EXPECT_EQ(form_->Timer1->interval(), 50);
  EXPECT_EQ(form_->Image321->toolTip(), kMakerAddress);
  EXPECT_EQ(form_->Image321->size(), QSize(112, 36));
  // The compact readout's labels end where the design puts their right edge.
  EXPECT_EQ(form_->LabelPOSdeg->geometry().right() + 1, 220);
  EXPECT_EQ(form_->LabelPOSInc->geometry().right() + 1, 320);
  EXPECT_EQ(form_->LblPosRel->geometry().right() + 1, 148);
}

// Blue is the starting colour only: the readout can turn LblPosRel red.
TEST_F(ControlsTest, ReadoutLabelsAreBlueInTheirFonts) {
  for (const QLabel* label :
       {form_->LblPosRel, form_->LblPosAbs, form_->LblTaho, form_->LblMagnetSt, form_->LblAGCgain,
        form_->LabelPOSdeg, form_->LabelPOSInc}) {
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255))
        << label->objectName().toStdString();
  }
  // Qt returns -1 from pixelSize for a font set in points, so these lines fix the unit as well as
  // the size. LblPosRel has a point size once a configuration has been shown.
  EXPECT_EQ(form_->LabelPOSdeg->font().pixelSize(), 35);
  EXPECT_TRUE(form_->LabelPOSdeg->font().bold());
  EXPECT_EQ(form_->LabelPOSInc->font().pixelSize(), 19);
  EXPECT_EQ(form_->LblPosRel->font().pixelSize(), 27);
  EXPECT_TRUE(form_->BtnON->font().bold());
  EXPECT_EQ(form_->font().pixelSize(), 11);
}

// Whatever face stands in for the design's, captions must show whole.
TEST_F(ControlsTest, NoCaptionIsCutOff) {
  // findChildren searches the whole tree, so buttons inside panels and group boxes are measured
  // too.
  for (QAbstractButton* button : form_->findChildren<QAbstractButton*>()) {
    const QString text = button->text();
    // Buttons without a caption have nothing to cut. The text of CbBeriSkoz wraps, so its width on
    // a single line says nothing about whether it fits.
    if (text.isEmpty() || button == form_->CbBeriSkoz ||
        qobject_cast<widgets::RadioGroup*>(button->parentWidget()) != nullptr) {
      continue;  // the wrapping box and the groups' items are measured elsewhere
    }
    SCOPED_TRACE(button->objectName().toStdString());
    // Width of the caption on one line in the button's own font, which may be bold as on BtnON.
    const int needed = button->fontMetrics().horizontalAdvance(text);
    const int available = widgets::CaptionRoom(*button);
    EXPECT_LE(needed, available) << text.toStdString();
  }
  for (QGroupBox* group : form_->findChildren<QGroupBox*>()) {
    // The title is measured with its leading and trailing spaces, against the full width of the
    // group.
    EXPECT_LE(group->fontMetrics().horizontalAdvance(group->title()), group->width())
        << group->objectName().toStdString();
  }
}

}  // namespace
}  // namespace orvexa::mainwindow
