// The busy cursor while a handler waits on the link, and never over a box
// that asks the user to act.
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <optional>

#include "MainWindowFixture.h"
#include "ftdi/ForwardingDriver.h"
#include "widgets/GlyphButton.h"
#include "widgets/RadioGroup.h"

namespace orvexa::mainwindow {

using testing::MainWindowFixture;

namespace {

// An empty result means that no override cursor is in force, since Qt returns null once its
// override stack is empty. The tests can so compare "the usual cursor" as a value like any shape.
std::optional<Qt::CursorShape> OverrideShape() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor != nullptr ? std::optional(cursor->shape()) : std::nullopt;
}

// Notes the program's cursor at every command sent to the box.
class CursorWatch final : public ftdi::ForwardingDriver {
 public:
  using ftdi::ForwardingDriver::ForwardingDriver;

  // The shape is noted before the call goes on to the driver, so it is the one in force as the
  // command leaves, and it is kept even if the write then fails.
  FT_STATUS Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                  std::uint32_t* bytesWritten) override {
    shapes.push_back(OverrideShape());
    return ftdi::ForwardingDriver::Write(handle, buffer, toWrite, bytesWritten);
  }

  std::vector<std::optional<Qt::CursorShape>> shapes;
};

class BusyCursorTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    box_ = &AddBox();
    StartThrough(watch_);
    TickFor(1100);  // the chip is found, the settings usable
  }

  // Wraps the fixture's own driver, a base class member and so already built. SetUp starts the
  // program through this wrapper, which is how the program's writes pass the watch.
  CursorWatch watch_{driver_};
  sim::VirtualBox* box_ = nullptr;
};

TEST_F(BusyCursorTest, HandlersThatWaitOnTheLinkShowTheBusyCursorMeanwhile) {
  const std::string file = (folder_ / "chip.orx").string();
  struct Case {
    const char* name;
    std::function<void(TForm1&)> before;  // may be null
    std::function<void(TForm1&)> run;
  };
  const Case cases[] = {
      {"field edit", nullptr, [](TForm1& f) { f.RgREG35->ItemButton(0)->click(); }},
      {"zero position", nullptr, [](TForm1& f) { f.BtnPresetZero->click(); }},
      {"zero at the current position", nullptr, [](TForm1& f) { f.BtnZeroCurrentPos->click(); }},
      {"PROG", nullptr, [](TForm1& f) { f.BtnProg->click(); }},
      {"READ", nullptr, [](TForm1& f) { f.BtnRead->click(); }},
      {"LOAD",
       [this, file](TForm1& f) {
         // One answer for the save here and one for the load that is under test, so the file
         // loaded is the one just written.
         dialogs_.fileAnswers = {file, file};
         f.BtnSave->click();
       },
       [](TForm1& f) { f.BtnLoad->click(); }},
      // "Power OFF" waits on nothing long.
      {"Power ON",
       [this](TForm1& f) {
         f.BtnOFF->click();
         Tick();  // "Power ON" can be used from the next tick on
       },
       [](TForm1& f) { f.BtnON->click(); }},
      {"new address", [](TForm1& f) { f.EdNaslovCipa->setText("7"); },
       [](TForm1& f) { f.BtnDolociNaslov->click(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TickFor(1100);  // the settings usable again
    if (c.before) {
      c.before(*form_);
    }
    // The preparing step may send commands of its own, as the save and "Power OFF" cases can.
    // Cleared here, the list holds only what the handler under test sends.
    watch_.shapes.clear();
    c.run(*form_);
    // Without a command the loop below would check nothing and the case would pass unproven.
    ASSERT_FALSE(watch_.shapes.empty());
    for (const std::optional<Qt::CursorShape>& shape : watch_.shapes) {
      EXPECT_EQ(shape, Qt::WaitCursor);
    }
    // The override must be gone once the handler returns, or it would also hide a missing one in
    // the next case.
    EXPECT_EQ(OverrideShape(), std::nullopt);
  }
  // The last case typed address 7, so a chip there shows that the handlers really ran against the
  // box.
  EXPECT_NE(box_->ChipAt(7), nullptr);
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(BusyCursorTest, AMessageOfTheHandlerIsShownWithTheUsualCursor) {
  std::vector<std::optional<Qt::CursorShape>> whileOpen;
  dialogs_.whileOpen = [&](const platform::UserMessage&) { whileOpen.push_back(OverrideShape()); };
  // With writes refused, each of the three clicks below ends in one message, so three shapes are
  // expected, all empty.
  box_->Faults().refuseWrites = true;
  form_->RgREG35->ItemButton(0)->click();
  form_->BtnPresetZero->click();
  form_->BtnProg->click();
  EXPECT_EQ(dialogs_.messages.size(), 3u);
  EXPECT_EQ(whileOpen, std::vector<std::optional<Qt::CursorShape>>(3, std::nullopt));
}

}  // namespace
}  // namespace orvexa::mainwindow
