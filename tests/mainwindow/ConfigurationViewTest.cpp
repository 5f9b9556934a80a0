// The configuration view: the settings controls, the derived values, the
// dependent controls' enabling and the readout, all from RegMirror and
// without a word to the chip.
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <array>
#include <map>

#include "MainWindowFixture.h"
#include "widgets/RadioGroup.h"

namespace orvexa::mainwindow {

using testing::MainWindowFixture;

namespace {

// Tests that need a simulated interface box. SetUp plugs one in, SetConfiguration fills the mirror
// by hand, and each test then calls ShowConfiguration and compares the form, the derived state and
// the box's record of bytes.
class ConfigurationViewTest : public MainWindowFixture {
 protected:
  // The box is added before Start, so it is already there when the program starts.
  void SetUp() override {
    box_ = &AddBox();
    Start();
  }
  // Writes whole registers, so a bit the caller leaves out becomes 0. Only the mirror changes. The
  // chip is not told, and the form shows nothing new until ShowConfiguration runs.
  void SetConfiguration(std::uint16_t reg48, std::uint16_t reg49, std::uint16_t reg51) {
    state_.RegMirror[48] = reg48;
    state_.RegMirror[49] = reg49;
    state_.RegMirror[51] = reg51;
  }

  // Not owned. It points at the box that AddBox returned by reference.
  sim::VirtualBox* box_ = nullptr;
};

// Three register values going in, and everything the form and the state must make of them.
struct ViewCase {
  const char* name;
  std::uint16_t reg48, reg49, reg51;
  // Items of the fifteen groups, by name.
  std::map<std::string, int> items;
  const char* address;
  const char* zero;
  // Enabled: RgPDTR, RgUVW, RgDAC, RgSTH.
  std::array<bool, 4> dependents;
  // Derived from the low three bits of reg51 as 4096 shifted right by the code: 2 gives 1024 and 7
  // gives 32.
  std::int32_t resolutionCounts;
  // Derived from the code at bit 6 of reg51 as 2048 shifted right by it: 3 gives 256 Hz and 7
  // gives 16 Hz. It is filled in even when RgSTH is disabled, as in the first row.
  double tachoFullScale;
};

// An item index is not always the raw field. SSI codes 2, 1 and 3 show as items 0, 1 and 2, and
// 3.3 V is item 0. The dependents follow their masters: RgPDTR needs power-down enabled, RgUVW
// needs RgBufSel at 0, and RgDACT enables RgDAC at 0 and RgSTH at 1.
const ViewCase kViews[] = {
    {"DisabledDependentsStillShowTheirFields",
     // Address 5, 3.3 V, power-down off with ratio 1:1024, AGC disabled.
     5 | 1u << 8 | 3u << 10 | 1u << 14,
     // Zero 1234, CCW, BufSel 1, incremental outputs disabled.
     1234 | 1u << 12 | 1u << 14 | 1u << 15,
     // 1024 counts, 6 pole pairs, 256 Hz, SSI code 10, DAC 90°, linear voltage.
     2 | 5u << 3 | 3u << 6 | 2u << 11 | 2u << 13,
     {{"RgREG35", 0},
      {"RgPdee", 0},
      {"RgPDTR", 3},
      {"RgAGCDis", 1},
      {"RgPDint", 0},
      {"RgSign", 1},
      {"RgMONAGC", 0},
      {"RgBufSel", 1},
      {"RgABRiDis", 1},
      {"RgACC", 2},
      {"RgUVW", 5},
      {"RgSTH", 3},
      {"RgSSI", 0},
      {"RgDAC", 2},
      {"RgDACT", 0}},
     "5",
     "1234",
     {false, false, true, false},
     1024,
     256.0},
    {"EnabledDependents",
     // Address 0, 3 V, power-down on, interpolator off.
     1u << 9 | 1u << 15,
     // Zero 0, error pin on amplitude level.
     1u << 13,
     // 32 counts, 16 Hz, SSI code 11, tacho on the pin.
     7 | 7u << 6 | 3u << 11 | 1u << 15,
     {{"RgREG35", 1},
      {"RgPdee", 1},
      {"RgPDTR", 0},
      {"RgAGCDis", 0},
      {"RgPDint", 1},
      {"RgSign", 0},
      {"RgMONAGC", 1},
      {"RgBufSel", 0},
      {"RgABRiDis", 0},
      {"RgACC", 7},
      {"RgUVW", 0},
      {"RgSTH", 7},
      {"RgSSI", 2},
      {"RgDAC", 0},
      {"RgDACT", 1}},
     "0",
     "0",
     {true, true, false, true},
     32,
     16.0},
    {"SsiCodeOneIsTheSecondItem",
     0,
     0,
     1u << 11,
     {{"RgSSI", 1}},
     "0",
     "0",
     {false, true, true, false},
     4096,
     2048.0},
};

class ViewTest : public ConfigurationViewTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ViewTest, ShowsTheRegistersInTheSettingsControls) {
  const ViewCase& c = GetParam();
  SetConfiguration(c.reg48, c.reg49, c.reg51);
  form_->ShowConfiguration();
  // Only the groups a row names are compared. The last row names RgSSI alone.
  for (const auto& [name, item] : c.items) {
    EXPECT_EQ(Control<widgets::RadioGroup>(name.c_str())->ItemIndex(), item) << name;
  }
  EXPECT_EQ(form_->EdNaslovCipa->text().toStdString(), c.address);
  EXPECT_EQ(form_->EdPosZ->text().toStdString(), c.zero);
  const std::array<bool, 4> dependents{form_->RgPDTR->isEnabled(), form_->RgUVW->isEnabled(),
                                       form_->RgDAC->isEnabled(), form_->RgSTH->isEnabled()};
  EXPECT_EQ(dependents, c.dependents);
  EXPECT_EQ(state_.ResolutionCounts, c.resolutionCounts);
  EXPECT_DOUBLE_EQ(state_.TachoFullScale, c.tachoFullScale);
}

// The row names become test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Configurations, ViewTest, ::testing::ValuesIn(kViews),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ConfigurationViewTest, SelectingEveryGroupNeverReachesTheChip) {
  SetConfiguration(kViews[0].reg48, kViews[0].reg49, kViews[0].reg51);
  // Every group changes its selection, so each raises its click event.
  std::vector<bool> armedAtClicks;
  for (widgets::RadioGroup* group : form_->findChildren<widgets::RadioGroup*>()) {
    // A group that already stood on its target item would raise no click, and the count below
    // would come out short.
    ASSERT_EQ(group->ItemIndex(), -1);
    QObject::connect(group, &widgets::RadioGroup::Click,
                     [&] { armedAtClicks.push_back(state_.FieldEditsArmed); });
  }
  // Drops what was recorded up to here, so the record holds only what ShowConfiguration causes.
  box_->ClearRecord();
  form_->ShowConfiguration();
  // Checks two things at once: exactly fifteen clicks came, and field edits were disarmed during
  // each of them.
  EXPECT_EQ(armedAtClicks, std::vector<bool>(15, false));
  EXPECT_TRUE(box_->SentBytes().empty());
  // Edits must be armed again afterwards, or the user's own selections would be taken for the
  // program's.
  EXPECT_TRUE(state_.FieldEditsArmed);
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(ConfigurationViewTest, TheReadoutIsDrawnFromTheMirror) {
  SetConfiguration(0, 0, 1);  // 2048 counts
  // Position 1024 of 4096 is a quarter turn. At 2048 counts it reads 512, and bit 15 must not leak
  // into the number.
  state_.RegMirror[32] = 0x8000 | 1024;
  state_.RegMirror[33] = 333;
  state_.RegMirror[34] = 1u << 14;
  // With the tacho range code at 0 the full scale is 2048 Hz, so 512 of 1024 reads 1024 Hz, and
  // times 60 gives 61440 RPM.
  state_.RegMirror[35] = 512;
  box_->ClearRecord();
  form_->ShowConfiguration();
  EXPECT_EQ(form_->LblPosRel->text(), "512 /2048");
  EXPECT_EQ(form_->LblPosRel->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(form_->LblPosAbs->text(), "333");
  EXPECT_EQ(form_->LblMagnetSt->text(), "Magnet too far");
  EXPECT_EQ(form_->LblTaho->text(), "1024.00 Hz \r\n61440.0 RPM");
  EXPECT_EQ(form_->LblPosRel->font().pointSize(), 20);
  // The needle's zero is not the position's zero: a quarter turn puts the needle at angle 0.
  EXPECT_FLOAT_EQ(panel_->PositionNeedle()->angle(), 0.0f);
  EXPECT_FLOAT_EQ(panel_->TachoNeedle()->angle(), 90.0f);
  EXPECT_TRUE(box_->SentBytes().empty());
}

TEST_F(ConfigurationViewTest, DegreesShowFourDecimalsUntilTheNextLiveReadout) {
  // The chip's magnet stands at position 64 of 4096.
  box_->ChipAt(0)->SetMagnet({.angleDegrees = 64 * 360.0 / 4096 + 0.01});
  form_->Rbdegrees->setChecked(true);
  SetConfiguration(0, 0, 0);
  // Same position as the chip's magnet, so the live readout below changes the format and not the
  // value: 64 * 360 / 4096 is 5.625 degrees.
  state_.RegMirror[32] = 64;
  form_->ShowConfiguration();
  EXPECT_EQ(form_->LblPosRel->text(), QString::fromUtf8("5.6250°"));
  EXPECT_EQ(form_->LabelPOSdeg->text(), QString::fromUtf8("5.6250°"));
  EXPECT_EQ(form_->LabelPOSInc->text(), "64 /4096");
  EXPECT_EQ(form_->LblPosRel->font().pointSize(), 18);

  form_->RefreshReadout();
  // 5.625 is a tie at two decimals and must round up.
  EXPECT_EQ(form_->LblPosRel->text(), QString::fromUtf8("5.63°"));
  EXPECT_EQ(form_->LblPosRel->font().pointSize(), 18);

  // In number mode the compact angle keeps two decimals.
  form_->RbNumber->setChecked(true);
  form_->ShowConfiguration();
  EXPECT_EQ(form_->LabelPOSdeg->text(), QString::fromUtf8("5.63°"));
  EXPECT_EQ(form_->LblPosRel->font().pointSize(), 20);
}

}  // namespace
}  // namespace orvexa::mainwindow
