// The fifteen settings radio groups writing their fields to the chip on the
// virtual box.
#include <QLabel>
#include <QRadioButton>

#include <functional>

#include "MainWindowFixture.h"
#include "chip/ConfigFields.h"
#include "widgets/RadioGroup.h"

namespace orvexa::mainwindow {

using testing::MainWindowFixture;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The tests share one pattern: set the chip's register and the window's mirror separately, pick a
// radio item, then compare the bytes sent, the register stored in the chip, the mirror and the
// messages shown. Keeping chip and mirror apart lets a test tell which of the two an edit started
// from.
class FieldEditingHandlersTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    box_ = &AddBox();
    Start();
    chip_ = box_->ChipAt(0);
    // The record is emptied after Start(), so that SentBytes() holds only what a test itself
    // causes.
    box_->ClearRecord();
  }

  widgets::RadioGroup* Group(const char* name) const { return Control<widgets::RadioGroup>(name); }

  // What the window sends for one field edit of `reg` at address 0: read,
  // write, read back.
  static Bytes ReadWriteRead(std::uint8_t reg, std::uint16_t written) {
    // 89 is the character code of 'Y', so these are three requests with the same command. The byte
    // after it is 1 for a read and 0 for a write, and the value goes high byte first: 0x3180 for
    // register 48 is written as 89, 0, 48, 0x31, 0x80.
    return {'Y',
            1,
            reg,
            89,
            0,
            reg,
            static_cast<std::uint8_t>(written >> 8),
            static_cast<std::uint8_t>(written & 0xFF),
            89,
            1,
            reg};
  }

  static platform::UserMessage Error(const std::string& text) {
    return {platform::MessageIcon::Warning, "Error", text};
  }

  // Both pointers are set in SetUp() and are not deleted here.
  sim::VirtualBox* box_ = nullptr;
  sim::VirtualChip* chip_ = nullptr;
};

TEST_F(FieldEditingHandlersTest, EachGroupWritesItsFieldIntoTheValueTheChipHoldsNow) {
  struct Row {
    const char* control;
    std::uint8_t reg;
    int item;
    std::uint16_t chipBefore;
    std::uint16_t written;
  };
  // Register 48 keeps address 0 in bits 0 to 6; the bits no control shows
  // (48: 7, 12, 13; 51: 9, 10) are set in the chip and must stay.
  const Row rows[] = {
      {"RgREG35", 48, 0, 0x3080, 0x3180},   {"RgREG35", 48, 1, 0xFF80, 0xFE80},
      {"RgPdee", 48, 1, 0xB080, 0xB280},    {"RgPdee", 48, 0, 0xFF80, 0xFD80},
      {"RgPDTR", 48, 3, 0x3280, 0x3E80},    {"RgPDTR", 48, 1, 0xFF80, 0xF780},
      {"RgAGCDis", 48, 1, 0x3280, 0x7280},  {"RgAGCDis", 48, 0, 0xFF80, 0xBF80},
      {"RgPDint", 48, 1, 0x3280, 0xB280},   {"RgPDint", 48, 0, 0xFF80, 0x7F80},
      {"RgSign", 49, 1, 0x0123, 0x1123},    {"RgSign", 49, 0, 0xFFFF, 0xEFFF},
      {"RgMONAGC", 49, 1, 0x9123, 0xB123},  {"RgMONAGC", 49, 0, 0xFFFF, 0xDFFF},
      {"RgBufSel", 49, 1, 0x0ABC, 0x4ABC},  {"RgBufSel", 49, 0, 0xFFFF, 0xBFFF},
      {"RgABRiDis", 49, 1, 0x7FFF, 0xFFFF}, {"RgABRiDis", 49, 0, 0xFFFF, 0x7FFF},
      {"RgACC", 51, 5, 0xFFF8, 0xFFFD},     {"RgACC", 51, 2, 0x0607, 0x0602},
      {"RgUVW", 51, 7, 0x8607, 0x863F},     {"RgUVW", 51, 2, 0xFFFF, 0xFFD7},
      {"RgSTH", 51, 6, 0x0600, 0x0780},     {"RgSTH", 51, 1, 0xFFFF, 0xFE7F},
      {"RgSSI", 51, 2, 0x0600, 0x1E00},     {"RgSSI", 51, 0, 0xFFFF, 0xE7FF},
      {"RgDAC", 51, 3, 0x8001, 0xE001},     {"RgDAC", 51, 1, 0xFFFF, 0xBFFF},
      {"RgDACT", 51, 1, 0x7FFF, 0xFFFF},    {"RgDACT", 51, 0, 0xFFFF, 0x7FFF},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.control) + " item " + std::to_string(row.item));
    chip_->SetRegister(row.reg, row.chipBefore);
    // Were the edit merged into the mirror, the first row would write 0x5B5A instead of 0x3180.
    state_.RegMirror[row.reg] = 0x5A5A;  // stale: the chip's value counts
    box_->ClearRecord();
    // A selection raises the group's click event as a user's click does.
    Group(row.control)->SetItemIndex(row.item);
    EXPECT_EQ(box_->SentBytes(), ReadWriteRead(row.reg, row.written));
    EXPECT_EQ(chip_->StoredRegister(row.reg), row.written);
    // The mirror must follow the write, replacing the stale value set above.
    EXPECT_EQ(state_.RegMirror[row.reg], row.written);
  }
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(FieldEditingHandlersTest, SsiItemsAreWrittenAsTheirCodesAndCode10ShowsAsTheFirstItem) {
  // The code sits in bits 11 and 12, and 0x1000 sets only bit 12. The mirror gets the same value
  // because ShowConfiguration() shows the mirror and sends nothing to the box.
  chip_->SetRegister(51, 0x1000);  // code 10, never written by the program
  state_.RegMirror[51] = 0x1000;
  form_->ShowConfiguration();
  widgets::RadioGroup* ssi = Group("RgSSI");
  EXPECT_EQ(ssi->ItemIndex(), 0);
  EXPECT_TRUE(box_->SentBytes().empty());

  // The items are clicked from last to first, since item 0 is already selected and each click
  // should change the selection. Items 2, 1 and 0 store the codes 3, 1 and 0, so code 2 is
  // skipped.
  ssi->ItemButton(2)->click();
  EXPECT_EQ(chip_->StoredRegister(51), 0x1800);
  ssi->ItemButton(1)->click();
  EXPECT_EQ(chip_->StoredRegister(51), 0x0800);
  ssi->ItemButton(0)->click();
  EXPECT_EQ(chip_->StoredRegister(51), 0x0000);
}

TEST_F(FieldEditingHandlersTest, AFailedResolutionChangePutsTheGroupBackOnTheChipsResolution) {
  struct Failure {
    const char* name;
    std::function<void(sim::BoxFaults&)> make;
  };
  const Failure failures[] = {
      {"refused", [](sim::BoxFaults& f) { f.refuseWrites = true; }},
      {"register not read",
       [](sim::BoxFaults& f) {
         // Only one 'Y' reply is lost, and that is the read which opens the edit, so the edit
         // fails before any write.
         f.replyFault = sim::ReplyFault::Drop;
         f.replyFaultCommand = 'Y';
         f.replyFaultCount = 1;
       }},
  };
  // Half a turn is 2048 of 4096 counts, the position the readout has to show at the end of each
  // case.
  chip_->SetMagnet({.angleDegrees = 180.0});
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.name);
    dialogs_.messages.clear();
    chip_->SetRegister(51, 0x0000);
    state_.RegMirror[51] = 0x0000;
    form_->ShowConfiguration();
    box_->Faults() = {};
    failure.make(box_->Faults());
    std::vector<int> shownWhileTheMessageWasOpen;
    // The hook runs while the message is open. The single recorded 0 shows that the group is put
    // back before the user sees the message, not after it is closed, and that just one message
    // appears.
    dialogs_.whileOpen = [&](const platform::UserMessage&) {
      shownWhileTheMessageWasOpen.push_back(Group("RgACC")->ItemIndex());
    };

    Group("RgACC")->ItemButton(2)->click();
    // The hook captures a vector local to this pass of the loop by reference, so it must be gone
    // before the pass ends.
    dialogs_.whileOpen = nullptr;
    EXPECT_EQ(dialogs_.messages,
              std::vector<platform::UserMessage>{Error("Reslution change was unsuccessful.")});
    EXPECT_EQ(shownWhileTheMessageWasOpen, std::vector<int>{0});
    EXPECT_EQ(Group("RgACC")->ItemIndex(), 0);
    EXPECT_EQ(state_.ResolutionCounts, 4096);
    EXPECT_EQ(state_.ResolutionBits, 12);
    EXPECT_EQ(chip_->StoredRegister(51), 0x0000);
    // The readout counts in the resolution the chip has.
    box_->Faults() = {};
    form_->RefreshReadout();
    EXPECT_EQ(form_->LblPosRel->text(), "2048 /4096");
  }
}

TEST_F(FieldEditingHandlersTest, TheTachoScaleIsRedrawnOnlyAfterAnAcknowledgedChangeInTachoMode) {
  // Vout/Tout as tacho output, so the range can be chosen; range 2048 Hz.
  chip_->SetRegister(51, 0x8000);
  // Bit 15 is item 1 of RgDACT, which enables RgSTH; without it the clicks below would meet a
  // disabled group.
  state_.RegMirror[51] = 0x8000;
  form_->ShowConfiguration();
  panel_->RadioButton2->setChecked(true);
  const QImage scale2048 = panel_->ImgView->picture();

  box_->Faults().refuseWrites = true;
  Group("RgSTH")->ItemButton(3)->click();
  EXPECT_EQ(dialogs_.messages,
            std::vector<platform::UserMessage>{Error("STH change was unsuccessful.")});
  EXPECT_EQ(Group("RgSTH")->ItemIndex(), 0);
  EXPECT_EQ(state_.TachoFullScale, 2048.0);
  // A refused write must leave the group, the full scale and the drawn picture together at 2048.
  EXPECT_EQ(panel_->ImgView->picture(), scale2048);

  box_->Faults().refuseWrites = false;
  Group("RgSTH")->ItemButton(1)->click();
  EXPECT_EQ(state_.TachoFullScale, 1024.0);
  const QImage scale1024 = panel_->ImgView->picture();
  EXPECT_NE(scale1024, scale2048);
  // A direct call must leave the picture just as the edit drew it.
  panel_->SkalaJeTaho();
  EXPECT_EQ(panel_->ImgView->picture(), scale1024);

  // In Position mode nothing is drawn.
  panel_->RadioButton1->setChecked(true);
  const QImage positionDial = panel_->ImgView->picture();
  // This write is not refused, so only the mode can keep the dial unchanged.
  Group("RgSTH")->ItemButton(5)->click();
  EXPECT_EQ(panel_->ImgView->picture(), positionDial);
}

TEST_F(FieldEditingHandlersTest, ARefusedChoiceLeavesTheDependentControlsAsTheChipsItemHasThem) {
  struct Row {
    const char* control;
    std::uint8_t reg;
    std::uint16_t chipHolds;  // the register, with the item the chip keeps
    int heldItem;
    const char* message;
    std::vector<std::pair<const char*, bool>> enabled;
  };
  // Each group appears once per held item, because a refusal must restore either state. In the
  // first row the click asks for item 1, which would enable RgPDTR, but the chip keeps item 0 and
  // RgPDTR has to stay disabled.
  const Row rows[] = {
      {"RgPdee", 48, 0x0000, 0, "PDEE change was unsuccessful.", {{"RgPDTR", false}}},
      {"RgPdee", 48, 0x0200, 1, "PDEE change was unsuccessful.", {{"RgPDTR", true}}},
      {"RgBufSel", 49, 0x0000, 0, "BufSel change was unsuccessful.", {{"RgUVW", true}}},
      {"RgBufSel", 49, 0x4000, 1, "BufSel change was unsuccessful.", {{"RgUVW", false}}},
      {"RgDACT",
       51,
       0x0000,
       0,
       "DACT change was unsuccessful.",
       {{"RgDAC", true}, {"RgSTH", false}}},
      {"RgDACT",
       51,
       0x8000,
       1,
       "DACT change was unsuccessful.",
       {{"RgDAC", false}, {"RgSTH", true}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.control) + " holding item " + std::to_string(row.heldItem));
    box_->Faults().refuseWrites = false;
    chip_->SetRegister(row.reg, row.chipHolds);
    state_.RegMirror[row.reg] = row.chipHolds;
    form_->ShowConfiguration();
    box_->Faults().refuseWrites = true;
    dialogs_.messages.clear();

    // These groups have two items, so 1 minus the held item is the other one: 0 gives 1 and 1
    // gives 0.
    Group(row.control)->ItemButton(1 - row.heldItem)->click();
    EXPECT_EQ(dialogs_.messages, std::vector<platform::UserMessage>{Error(row.message)});
    EXPECT_EQ(Group(row.control)->ItemIndex(), row.heldItem);
    for (const auto& [name, enabled] : row.enabled) {
      EXPECT_EQ(Control(name)->isEnabled(), enabled) << name;
    }
    EXPECT_EQ(chip_->StoredRegister(row.reg), row.chipHolds);
  }
}

TEST_F(FieldEditingHandlersTest, AFieldWhoseRegisterCannotBeReadIsNotWritten) {
  chip_->SetRegister(51, 0x0600);
  // The mirror lacks bits 9 and 10 that the chip holds. Falling back on it after the failed read
  // would write 0x4000 and lose them, where the right value would be 0x4600.
  state_.RegMirror[51] = 0x0000;
  box_->Faults().replyFault = sim::ReplyFault::Drop;
  box_->Faults().replyFaultCommand = 'Y';
  box_->Faults().replyFaultCount = 1;
  Group("RgDAC")->SetItemIndex(2);
  EXPECT_EQ(dialogs_.messages,
            std::vector<platform::UserMessage>{Error("DAC change was unsuccessful.")});
  // The read request is all that goes out: neither a write nor a second attempt follows.
  EXPECT_EQ(box_->SentBytes(), (Bytes{'Y', 1, 51}));
  EXPECT_EQ(chip_->StoredRegister(51), 0x0600);
}

TEST_F(FieldEditingHandlersTest, SelectionsMadeByTheConfigurationViewNeverReachTheChip) {
  // Every group changes its selection.
  state_.RegMirror[48] = 0xCE00;
  state_.RegMirror[49] = 0xF000;
  state_.RegMirror[51] = 0xFFFF;
  form_->ShowConfiguration();
  EXPECT_EQ(Group("RgACC")->ItemIndex(), 7);
  // Bit 8 is clear in 0xCE00, which the inverted RgREG35 shows as item 1.
  EXPECT_EQ(Group("RgREG35")->ItemIndex(), 1);
  EXPECT_TRUE(box_->SentBytes().empty());
  // Edits must be armed again once the view is filled, or later clicks by the user would do
  // nothing.
  EXPECT_TRUE(state_.FieldEditsArmed);

  state_.FieldEditsArmed = false;
  // The mirror's 0xF000 selected item 1 of RgSign, so this click is a real change and only the
  // cleared flag holds it back.
  Group("RgSign")->ItemButton(0)->click();
  EXPECT_TRUE(box_->SentBytes().empty());
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(FieldEditingHandlersTest, AnEditWaitsUntilARunningPollTickHasEnded) {
  state_.PollBusy = true;
  // 99 is a starting value that no correct run leaves in place: a final 0 proves both that the
  // timer fired and that nothing had been sent by then.
  std::size_t sentWhileTheTickRan = 99;
  // The timer can fire only when events are processed, so the click handler has to keep processing
  // them while it waits. A wait that blocked the event loop would never see PollBusy cleared.
  QTimer::singleShot(0, form_.get(), [&] {
    sentWhileTheTickRan = box_->SentBytes().size();
    state_.PollBusy = false;
  });
  Group("RgMONAGC")->ItemButton(1)->click();
  EXPECT_EQ(sentWhileTheTickRan, 0u);
  // The register is checked straight after click() returns, so the delayed edit has to finish
  // within the click.
  EXPECT_EQ(chip_->StoredRegister(49), 0x2000);
}

}  // namespace
}  // namespace orvexa::mainwindow
