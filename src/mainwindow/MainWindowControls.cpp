// Every control of the main window at its designed place, with its caption,
// items, font, colour and start state.
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "chip/FieldItems.h"
#include "mainwindow/DesignFonts.h"
#include "mainwindow/LogoImage.h"
#include "mainwindow/StatusBar.h"
#include "mainwindow/USBtoOrvexa_Main.h"
#include "mainwindow/WrappingCheckBox.h"
#include "pictures/PictureNames.h"
#include "widgets/GlyphButton.h"
#include "widgets/RadioGroup.h"
#include "widgets/ReadoutLabel.h"
#include "widgets/SpeedButton.h"

namespace orvexa::mainwindow {

namespace {

const QColor kHeaderOrange(247, 147, 30);
const QColor kHeaderGrey(204, 204, 204);

// Returns the widget under its own type, so creating, naming and placing fit in one assignment.
// The coordinates count from the parent's corner, not the window's, and the parent given to the
// constructor owns the widget.
template <typename Widget>
Widget* Placed(Widget* widget, const char* name, int left, int top, int width, int height) {
  widget->setObjectName(name);
  widget->setGeometry(left, top, width, height);
  return widget;
}

// A plain child widget shows its parent's background unless it fills its own, so the colour needs
// both the fill flag and the palette entry. The panel gets no geometry here; the caller or a
// layout places it.
QWidget* ColouredPanel(QWidget* parent, const char* name, const QColor& colour) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(name);
  panel->setAutoFillBackground(true);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, colour);
  panel->setPalette(palette);
  return panel;
}

// The readout repaints these every 50 ms; opaque, they repaint alone, not
// the group box beneath.
widgets::ReadoutLabel* MakeReadoutLabel(QWidget* parent, const char* name, const QString& text,
                                        const QFont& font) {
  auto* label = new widgets::ReadoutLabel(text, parent);
  label->setObjectName(name);
  label->setFont(font);
  return label;
}

// The items of a field's radio group, as the chip map names them.
QStringList Items(chip::ConfigField field) {
  // The order matters as much as the texts: EditConfigField passes the chosen item's index, not
  // its text, on to the chip write.
  QStringList items;
  for (const std::string_view text : chip::ItemTexts(field)) {
    // A string_view need not end in a zero byte, so its length goes along.
    items << QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  }
  return items;
}

// A readout label's place and size, which never change: a label of fixed
// size asks its parent for no new layout each time its text changes.
void PlaceReadoutLabel(widgets::ReadoutLabel* label, int left, int top, int width, int height) {
  label->move(left, top);
  label->setFixedSize(width, height);
}

// QPixmap reports no error for a picture it can't load but stays null, so a wrong name shows only
// as a missing picture.
QPixmap Glyph(const char* fileName) {
  return QPixmap(pictures::CompiledPicturePath(fileName));
}

// Leaves the size and place to the caller, which wraps the result in Placed. imageCount belongs to
// the picture, so the two have to be changed together.
widgets::GlyphButton* PictureButton(QWidget* parent, const char* name, const QString& caption,
                                    const char* glyph, int imageCount) {
  auto* button = new widgets::GlyphButton(caption, parent);
  button->setObjectName(name);
  button->SetGlyph(Glyph(glyph), imageCount);
  return button;
}

}  // namespace

// Fills the control pointers that the wiring, the hints and the poll cycle use unchecked, so it
// comes before them. The order of creation counts as well: a later sibling lies above an earlier
// one where they overlap, and Qt's default tab order follows it.
void TForm1::CreateControls() {
  CreateHeaderControls();
  CreateReadoutControls();
  CreateSettingsControls();
}

// Builds the logo strip, the coloured strips, the display row, the compact readout, the link
// health texts and the status bar, and prepares the poll timer.
void TForm1::CreateHeaderControls() {
  SpeedButtonHide = Placed(new widgets::SpeedButton(this), "SpeedButtonHide", 0, 0, 40, 36);
  SpeedButtonHide->SetGlyph(Glyph(pictures::kHideToggleGlyph));
  SpeedButtonHide->SetDown(true);
  SpeedButtonHide->setToolTip("Show/Hide settings");

  // The white logo strip; FormCreate lays it and the two strips below it out.
  Panel1 = ColouredPanel(this, "Panel1", Qt::white);
  Panel1->resize(Panel1->width(), 36);
  // The stretch takes the width the fixed parts leave, which keeps the logo at the right edge. In
  // a strip 678 wide, 678 - 20 - 112 - 7 leaves 539, so the logo starts at 559.
  auto* header = new QHBoxLayout(Panel1);
  header->setContentsMargins(0, 0, 0, 0);
  header->setSpacing(0);
  Panel5 = ColouredPanel(Panel1, "Panel5", Qt::white);
  Panel5->setFixedWidth(20);
  Image321 = new LogoImage(Panel1);
  Image321->setObjectName("Image321");
  Image321->setFixedSize(112, 36);
  Image321->SetPicture(Glyph(pictures::kLogo));
  Image321->setToolTip(QString::fromStdString(services_.makerWebAddress));
  Panel2 = ColouredPanel(Panel1, "Panel2", Qt::white);
  Panel2->setFixedWidth(7);
  header->addWidget(Panel5);
  header->addStretch(1);
  header->addWidget(Image321);
  header->addWidget(Panel2);

  Panel6 = ColouredPanel(this, "Panel6", kHeaderOrange);
  Panel7 = ColouredPanel(this, "Panel7", kHeaderGrey);

  Panel3 = Placed(new QWidget(this), "Panel3", 0, 46, 678, 18);
  cbDisplay = Placed(new QCheckBox("Show Display", Panel3), "cbDisplay", 11, 0, 97, 17);
  // Nothing is connected to a box just made, so ticking it here runs no handler. About once a
  // second Timer1Timer sets it again from whether Form2 is visible.
  cbDisplay->setChecked(true);
  // Beside "Show Display", clear of the display-settings buttons.
  cbChart = Placed(new QCheckBox("Show Chart", Panel3), "cbChart", 120, 0, 90, 17);
  ButtonSaveDisplaySettings = Placed(new QPushButton("SAVE DISPLAY SETTINGS", Panel3),
                                     "ButtonSaveDisplaySettings", 381, 0, 138, 17);
  // A child hidden explicitly stays hidden when its parent is shown, so both settings buttons stay
  // out of view until code shows them.
  ButtonSaveDisplaySettings->hide();
  ButtonLoadDisplaySettings = Placed(new QPushButton("LOAD DISPLAY SETTINGS", Panel3),
                                     "ButtonLoadDisplaySettings", 525, 0, 137, 17);
  ButtonLoadDisplaySettings->hide();

  // ColouredPanel gives no geometry, so Placed adds it and sets the same name once more. The panel
  // spans x 188 to 537 of the window, and the label positions below count from its left edge.
  PanelHiddenDisplay = Placed(ColouredPanel(this, "PanelHiddenDisplay", Qt::white),
                              "PanelHiddenDisplay", 188, 1, 349, 33);
  LabelPOSdeg = MakeReadoutLabel(PanelHiddenDisplay, "LabelPOSdeg", "--",
                                 DesignFont("Arial Narrow", 35, true));
  // Right-aligned on the design's right edge; wide enough for the widest
  // angle, and clear of the link health texts to its left, which a label
  // that paints what lies beneath it would otherwise copy.
  PlaceReadoutLabel(LabelPOSdeg, 60, 0, 160, 42);
  LabelPOSdeg->setAlignment(Qt::AlignRight | Qt::AlignTop);
  LabelPOSInc = MakeReadoutLabel(PanelHiddenDisplay, "LabelPOSInc", "--",
                                 DesignFont("Arial Narrow", 19, true));
  PlaceReadoutLabel(LabelPOSInc, 230, 12, 90, 23);
  LabelPOSInc->setAlignment(Qt::AlignRight | Qt::AlignTop);
  PanelHiddenDisplay->hide();

  // Between the fold button and the compact readout's figures, which are
  // right-aligned in their panel, so it stays in view when folded.
  PanelLinkHealth = Placed(new QWidget(this), "PanelLinkHealth", 46, 2, 200, 32);
  auto* health = new QVBoxLayout(PanelLinkHealth);
  health->setContentsMargins(0, 0, 0, 0);
  health->setSpacing(0);
  LblBoxSerial = new QLabel(PanelLinkHealth);
  LblBoxSerial->setObjectName("LblBoxSerial");
  LblReplies = new QLabel(PanelLinkHealth);
  LblReplies->setObjectName("LblReplies");
  health->addWidget(LblBoxSerial);
  health->addWidget(LblReplies);
  // This panel ends at x 246 and the compact readout's white panel starts at 188, so they share 58
  // pixels; on top, the health texts aren't painted over. The angle label starts at 188 + 60 =
  // 248, just clear of them.
  PanelLinkHealth->raise();

  // Lies under the status bar, which covers it.
  Label1 = Placed(new QLabel("ID:", this), "Label1", 571, 454, 15, 13);
  // The poll cycle addresses the panels by index: 0 tells of the interface box, 1 of the chip.
  // Reordering them here would swap those messages.
  StBar1 = Placed(new StatusBar({150, 350, 350}, this), "StBar1", 0, 444, 670, 18);

  CbRelPosPnl =
      Placed(new QCheckBox("Graphic representation", this), "CbRelPosPnl", 0, 500, 154, 17);
  CbRelPosPnl->setChecked(true);

  // A new QTimer stands still until it is started, so no tick can run while controls are still
  // missing.
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  // Timer1Timer also takes this interval as the width of its bus scan window. At 50, a tick count
  // of 12030 leaves 30 and may scan, while 12080 leaves 80 and doesn't; a longer interval widens
  // the window with it.
  Timer1->setInterval(50);
}

void TForm1::CreateReadoutControls() {
  CbBeriSkoz =
      Placed(new WrappingCheckBox("Continuously refreshed", this), "CbBeriSkoz", 16, 81, 87, 27);
  // Only the start state: a tick that finds no interface box unticks it in ShowPollState.
  CbBeriSkoz->setChecked(true);
  Btn_AR_pos = Placed(new QPushButton("Refresh ", this), "Btn_AR_pos", 109, 84, 59, 24);

  const QFont readoutFont = DesignFont("MS Sans Serif", 11);
  GbRelativePosition =
      Placed(new QGroupBox(" Relative position ", this), "GbRelativePosition", 13, 119, 155, 73);
  LblPosRel = MakeReadoutLabel(GbRelativePosition, "LblPosRel", "....",
                               DesignFont("Arial Narrow", 27, true));
  LblPosRel->setAlignment(Qt::AlignRight | Qt::AlignTop);
  PlaceReadoutLabel(LblPosRel, 4, 14, 144, 36);
  // Radio buttons with the same parent exclude each other in Qt, so sharing GbRelativePosition is
  // what makes Number and Degrees a pair. Moved to different parents, both could be checked at
  // once.
  RbNumber = Placed(new QRadioButton("Number", GbRelativePosition), "RbNumber", 3, 53, 62, 17);
  RbNumber->setChecked(true);
  Rbdegrees = Placed(new QRadioButton("Degrees", GbRelativePosition), "Rbdegrees", 86, 53, 66, 17);

  // The readout boxes form a column from x 13 to 168, 6 pixels short of the settings at 174. Each
  // label is a child of its box, so moving the box moves both.
  GbAbsolutePosition =
      Placed(new QGroupBox(" Absolute position ", this), "GbAbsolutePosition", 13, 193, 155, 38);
  LblPosAbs = MakeReadoutLabel(GbAbsolutePosition, "LblPosAbs", "....", readoutFont);
  PlaceReadoutLabel(LblPosAbs, 11, 17, 140, 15);
  GbTachoInf = Placed(new QGroupBox(" Tacho ", this), "GbTachoInf", 13, 232, 155, 41);
  LblTaho = MakeReadoutLabel(GbTachoInf, "LblTaho", "....", readoutFont);
  PlaceReadoutLabel(LblTaho, 11, 11, 140, 28);
  GbMagnetStatus = Placed(new QGroupBox("Magnet status", this), "GbMagnetStatus", 13, 276, 155, 37);
  LblMagnetSt = MakeReadoutLabel(GbMagnetStatus, "LblMagnetSt", "....", readoutFont);
  PlaceReadoutLabel(LblMagnetSt, 11, 17, 140, 15);
  GbAGCgain = Placed(new QGroupBox("AGC level", this), "GbAGCgain", 13, 313, 155, 38);
  LblAGCgain = MakeReadoutLabel(GbAGCgain, "LblAGCgain", "....", readoutFont);
  PlaceReadoutLabel(LblAGCgain, 11, 17, 140, 15);

  const QFont powerFont = DesignFont("MS Reference Sans Serif", 11, true);
  BtnON = Placed(new QPushButton("Power ON", this), "BtnON", 10, 354, 78, 27);
  BtnON->setFont(powerFont);
  BtnOFF = Placed(new QPushButton("Power OFF", this), "BtnOFF", 90, 354, 78, 27);
  BtnOFF->setFont(powerFont);
  BtnProg = Placed(PictureButton(this, "BtnProg", "PROG", pictures::kProgGlyph, 2), "BtnProg", 10,
                   384, 78, 27);
  BtnRead = Placed(PictureButton(this, "BtnRead", "READ", pictures::kReadGlyph, 2), "BtnRead", 90,
                   384, 78, 27);
  BtnSave = Placed(PictureButton(this, "BtnSave", "SAVE", pictures::kSaveGlyph, 1), "BtnSave", 10,
                   412, 78, 27);
  BtnLoad = Placed(PictureButton(this, "BtnLoad", "LOAD", pictures::kLoadGlyph, 1), "BtnLoad", 90,
                   412, 78, 27);
}

void TForm1::CreateSettingsControls() {
  GbChipAddress = Placed(new QGroupBox(" Chip address ", this), "GbChipAddress", 174, 81, 250, 38);
  EdNaslovCipa = Placed(new QLineEdit("00", GbChipAddress), "EdNaslovCipa", 10, 14, 30, 19);
  // Limits the characters typed, not the value: three are enough for the highest address, 127, but
  // also let 999 in.
  EdNaslovCipa->setMaxLength(3);
  BtnDolociNaslov =
      Placed(new QPushButton("Set new address", GbChipAddress), "BtnDolociNaslov", 92, 11, 100, 21);

  GbZeroPreset = Placed(new QGroupBox(" Zero position ", this), "GbZeroPreset", 174, 119, 250, 38);
  EdPosZ = Placed(new QLineEdit("0", GbZeroPreset), "EdPosZ", 10, 13, 60, 19);
  EdPosZ->setMaxLength(4);
  BtnPresetZero =
      Placed(new QPushButton("Set zero position", GbZeroPreset), "BtnPresetZero", 76, 11, 100, 21);
  BtnZeroCurrentPos =
      Placed(new QPushButton("Zero", GbZeroPreset), "BtnZeroCurrentPos", 182, 11, 59, 21);

  // The window becomes the parent of each group, so the positions are window coordinates, unlike
  // those of the edit fields above, which count from their group box.
  const auto group = [this](const char* name, const QString& caption, const QStringList& items,
                            int columns, int left, int top, int width, int height) {
    return Placed(new widgets::RadioGroup(caption, items, columns, this), name, left, top, width,
                  height);
  };
  // The field named here has to be the one the group's click handler edits: RgACC shows the items
  // of ACC, and RgACCClick writes ACC. With a mismatch the user would pick a text of one field and
  // change another.
  RgACC = group("RgACC", " Resolution ", Items(chip::ConfigField::ACC), 4, 174, 157, 250, 48);
  RgREG35 = group("RgREG35", " Regulator voltage ", Items(chip::ConfigField::REG35), 2, 174, 205,
                  250, 38);
  RgPdee = group("RgPdee", " Autonomous power down mode ", Items(chip::ConfigField::PDEE), 2, 174,
                 244, 250, 38);
  RgPDTR = group("RgPDTR", " Power down duty ratio (active : inactive) ",
                 Items(chip::ConfigField::PDTR), 4, 174, 284, 250, 38);
  RgBufSel = group("RgBufSel", " Bufsel ", Items(chip::ConfigField::BufSel), 2, 174, 324, 250, 38);
  RgUVW = group("RgUVW", " UVW - number of pole pairs ", Items(chip::ConfigField::UVW), 8, 174, 364,
                250, 38);
  RgSign =
      group("RgSign", " Outputs direction ", Items(chip::ConfigField::SIGN), 2, 174, 404, 250, 38);
  // The second settings column starts here: the first ends at 174 + 250 = 424, which leaves a gap
  // of 6 pixels before 430.
  RgDACT = group("RgDACT", " Vout/Tout pin function ", Items(chip::ConfigField::DACT), 2, 430, 81,
                 232, 38);
  RgDAC =
      group("RgDAC", "Linear voltage period ", Items(chip::ConfigField::DAC), 4, 430, 119, 232, 38);
  RgSTH = group("RgSTH", " Tacho measuring range [Hz] ", Items(chip::ConfigField::STH), 4, 430, 157,
                232, 48);
  // With a single column the items stand below each other, which is why this group is taller than
  // the rest.
  RgSSI = group("RgSSI", " SSI mode ", Items(chip::ConfigField::SSI), 1, 430, 205, 232, 77);
  RgAGCDis = group("RgAGCDis", " AGC ", Items(chip::ConfigField::AGCdis), 2, 430, 288, 232, 38);
  RgMONAGC = group("RgMONAGC", " Error pin function ", Items(chip::ConfigField::MONAGC), 2, 430,
                   324, 232, 38);
  RgPDint = group("RgPDint", " Interpolator power ", Items(chip::ConfigField::PDint), 2, 430, 364,
                  232, 38);
  // Both settings columns end at 404 + 38 = 442, 2 pixels above the status bar's designed top at
  // 444, so another row needs the bar moved.
  RgABRiDis = group("RgABRiDis", " Incremental outputs ", Items(chip::ConfigField::ABRiDis), 2, 430,
                    404, 232, 38);
}

}  // namespace orvexa::mainwindow
