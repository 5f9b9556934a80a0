// A passing note of success over the status bar after SAVE, LOAD, PROG and
// READ, gone again before 5 s have passed.
#include <functional>

#include "MainWindowFixture.h"
#include "widgets/GlyphButton.h"

namespace orvexa::mainwindow {

using testing::MainWindowFixture;

namespace {

// Runs the four configuration commands through their buttons and checks the note each leaves over
// the status bar, then ticks until it has gone. The clock moves only with the ticks, so the note's
// lifetime is measured in virtual time. Failures must raise a message and leave no note.
class StatusNoteTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    box_ = &AddBox();
    Start();
    TickFor(1100);  // the chip is found, the settings usable
  }

  sim::VirtualBox* box_ = nullptr;
};

TEST_F(StatusNoteTest, SuccessIsNotedAndTheStateTextsReturnWithinFiveSeconds) {
  const std::string file = (folder_ / "chip.orx").string();
  struct Case {
    const char* name;
    std::function<void(TForm1&)> run;
    std::string note;
  };
  // The order matters: LOAD reads the file that SAVE has just written.
  const Case cases[] = {
      {"SAVE",
       [&](TForm1& f) {
         dialogs_.fileAnswers = {file};
         f.BtnSave->click();
       },
       "Configuration saved to " + file},
      {"LOAD",
       [&](TForm1& f) {
         dialogs_.fileAnswers = {file};
         f.BtnLoad->click();
       },
       "Configuration loaded from " + file},
      {"PROG", [](TForm1& f) { f.BtnProg->click(); }, "EEPROM programmed and verified"},
      {"READ", [](TForm1& f) { f.BtnRead->click(); }, "Configuration read from the EEPROM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.run(*form_);
    EXPECT_EQ(form_->StatusNote().toStdString(), c.note);
    const std::uint32_t shown = clock_.TickCount();
    // The 10000 ms limit ends the loop if the note never goes; the check for 5000 ms then fails
    // instead of the test hanging.
    while (!form_->StatusNote().isEmpty() && clock_.TickCount() - shown < 10000) {
      Tick();
    }
    EXPECT_LE(clock_.TickCount() - shown, 5000u);
    // The panels kept their texts beneath it.
    EXPECT_EQ(form_->StatusPanelText(0), "Interface connected");
    EXPECT_EQ(form_->StatusPanelText(1), "Chip is powered");
  }
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(StatusNoteTest, AFailureIsNotNoted) {
  box_->Faults().refuseWrites = true;
  form_->BtnProg->click();
  // The folder "missing" is not created, so SAVE fails after PROG was refused: one message each.
  dialogs_.fileAnswers = {(folder_ / "missing" / "chip.orx").string()};
  form_->BtnSave->click();
  EXPECT_EQ(dialogs_.messages.size(), 2u);
  EXPECT_EQ(form_->StatusNote(), "");
}

}  // namespace
}  // namespace orvexa::mainwindow
