// Setting the chip's bus address and zero position from their fields, on
// the virtual box.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "MainWindowFixture.h"
#include "widgets/GlyphButton.h"
#include "widgets/RadioGroup.h"

namespace orvexa::mainwindow {

using testing::MainWindowFixture;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The address byte is the bus address shifted left by one, with the lowest bit set for a read: 5
// gives 10 and 11, and 7 gives 14 and 15 further down.
constexpr std::uint8_t kAddress = 5;
// The bytes that address the chip at 5: write, read.
constexpr std::uint8_t kWriteAt5 = 10;
constexpr std::uint8_t kReadAt5 = 11;

class AddressAndZeroHandlersTest : public MainWindowFixture {
 protected:
  // The order matters. The registers are set first, ReadAllRegisters then brings them into the
  // link's state, and ShowConfiguration fills the fields from there. The record is cleared last,
  // so SentBytes holds just what the test itself causes.
  void SetUp() override {
    box_ = &AddBox("ORX001", kAddress);
    Start();
    chip_ = box_->ChipAt(kAddress);
    // As after the first bus scan and configuration view.
    state_.ChipAddress = kAddress;
    // The address sits in the low bits: 0x3105 is address 5 under the upper byte 0x31, which an
    // address change must keep.
    chip_->SetRegister(48, 0x3105);
    // The low 12 bits are the zero position (0x04D = 77), and the top four bits (0xB) hold other
    // settings that must survive a new zero.
    chip_->SetRegister(49, 0xB04D);  // zero position 77
    ASSERT_TRUE(link_.ReadAllRegisters(kAddress));
    form_->ShowConfiguration();
    box_->ClearRecord();
  }

  QLineEdit* Address() const { return form_->EdNaslovCipa; }
  QLineEdit* Zero() const { return form_->EdPosZ; }

  static std::vector<platform::UserMessage> Error(const std::string& text) {
    return {{platform::MessageIcon::Warning, "Error", text}};
  }

  sim::VirtualBox* box_ = nullptr;
  sim::VirtualChip* chip_ = nullptr;
};

// Bad texts are turned down before any bus traffic, and the field goes back to the present
// address. Spaces and signs are not tolerated, so " 12" and "-1" fail as non-numbers and not as
// out of range.
TEST_F(AddressAndZeroHandlersTest, AddressTextsThatNameNoAddressTouchNoRegister) {
  struct Case {
    QString text;
    std::vector<platform::UserMessage> messages;
    bool focused;
  };
  const std::vector<platform::UserMessage> numbersOnly = Error("Please enter numbers only.");
  const Case cases[] = {
      {"128", Error("The address must be between 0 and 127"), true},
      {"12a", numbersOnly, true},
      {" 12", numbersOnly, true},
      {"-1", numbersOnly, true},
      {QString::fromUtf8("١٢"), numbersOnly, true},  // digits, but not 0 to 9
      {"", {}, false},  // shows the present address again, without a message
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    dialogs_.messages.clear();
    // The focus starts on the button, so finding it in the field afterwards proves that the
    // handler moved it there.
    form_->BtnDolociNaslov->setFocus();
    Address()->setText(c.text);
    form_->BtnDolociNaslovClick();
    EXPECT_EQ(dialogs_.messages, c.messages);
    EXPECT_EQ(Address()->text(), "5");
    EXPECT_EQ(form_->focusWidget() == Address(), c.focused);
    EXPECT_TRUE(box_->SentBytes().empty());
    EXPECT_EQ(state_.ChipAddress, kAddress);
  }
}

TEST_F(AddressAndZeroHandlersTest, AnAcknowledgedAddressIsUsedAtOnce) {
  Address()->setText("007");
  form_->BtnDolociNaslovClick();
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(Address()->text(), "7");
  // Read and written at the old address; not read back, as the chip now
  // answers at 7.
  EXPECT_EQ(box_->SentBytes(), (Bytes{'Y', kReadAt5, 48, 'Y', kWriteAt5, 48, 0x31, 0x07}));
  EXPECT_EQ(chip_->Address(), 7);
  EXPECT_EQ(state_.ChipAddress, 7);
  EXPECT_EQ(state_.RegMirror[48], 0x3107);

  // The next operation finds the chip at 7 before any bus scan.
  box_->ClearRecord();
  // Choosing index 0 clears one bit of register 49, turning 0xB04D into 0xA04D. What counts here
  // is the address bytes 15 and 14, which show that the new address 7 is in use.
  Control<widgets::RadioGroup>("RgSign")->SetItemIndex(0);
  EXPECT_EQ(box_->SentBytes(), (Bytes{'Y', 15, 49, 'Y', 14, 49, 0xA0, 0x4D, 'Y', 15, 49}));
  EXPECT_TRUE(dialogs_.messages.empty());
}

// The entered number stays for another try, though tidied from "012" to "12", and the focus moves
// into the field. Neither the chip nor the program's idea of its address changes.
TEST_F(AddressAndZeroHandlersTest, ARefusedAddressKeepsTheChipAddressAndTheEnteredValue) {
  box_->Faults().refuseWrites = true;
  form_->BtnDolociNaslov->setFocus();
  Address()->setText("012");
  form_->BtnDolociNaslovClick();
  EXPECT_EQ(dialogs_.messages, Error("The address change was unsuccessful."));
  EXPECT_EQ(Address()->text(), "12");
  EXPECT_EQ(form_->focusWidget(), Address());
  EXPECT_EQ(state_.ChipAddress, kAddress);
  EXPECT_EQ(chip_->Address(), kAddress);
}

// Without the read there is no upper byte to keep, so the exchange stops after the three bytes of
// the read request.
TEST_F(AddressAndZeroHandlersTest, AnAddressIsNotWrittenWhenRegister48CannotBeRead) {
  box_->Faults().replyFault = sim::ReplyFault::Drop;
  box_->Faults().replyFaultCommand = 'Y';
  Address()->setText("9");
  form_->BtnDolociNaslovClick();
  EXPECT_EQ(dialogs_.messages, Error("The address change was unsuccessful."));
  EXPECT_EQ(box_->SentBytes(), (Bytes{'Y', kReadAt5, 48}));
  EXPECT_EQ(state_.ChipAddress, kAddress);
}

TEST_F(AddressAndZeroHandlersTest, ZeroTexts) {
  struct Case {
    QString text;
    std::vector<platform::UserMessage> messages;
    QString fieldAfter;
    bool focused;
    std::uint16_t chipAfter;
  };
  // Accepted values replace the low 12 bits under 0xB: 42 is 0x02A and gives 0xB02A, and 4095 is
  // 0xFFF and gives 0xBFFF. Unlike an empty address, an empty zero field is a real value and is
  // written.
  const Case cases[] = {
      {"4096", Error("The value must be between 0 and 4095."), "77", true, 0xB04D},
      {"4x", Error("Please enter numbers only."), "77", true, 0xB04D},
      {"", {}, "", false, 0xB000},          // an empty field is zero position 0
      {"0042", {}, "0042", false, 0xB02A},  // the field keeps the text as typed
      {"4095", {}, "4095", false, 0xBFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    dialogs_.messages.clear();
    // Put back for each case, so a refused text can be told from one that wrote something.
    chip_->SetRegister(49, 0xB04D);
    form_->BtnPresetZero->setFocus();
    Zero()->setText(c.text);
    form_->BtnPresetZeroClick();
    EXPECT_EQ(dialogs_.messages, c.messages);
    EXPECT_EQ(Zero()->text(), c.fieldAfter);
    EXPECT_EQ(form_->focusWidget() == Zero(), c.focused);
    EXPECT_EQ(chip_->StoredRegister(49), c.chipAfter);
  }
}

TEST_F(AddressAndZeroHandlersTest, AZeroPositionWritesIntoTheChipsUpperBitsAndReadsBack) {
  // Changed on the chip alone, so the mirror still holds 0xB04D. Writing 0x602A (6 kept, 42 =
  // 0x02A) proves that the upper bits come from a fresh read and not from the mirror.
  chip_->SetRegister(49, 0x6123);  // the chip's direction and output bits now
  Zero()->setText("42");
  form_->BtnPresetZeroClick();
  EXPECT_EQ(box_->SentBytes(),
            (Bytes{'Y', kReadAt5, 49, 'Y', kWriteAt5, 49, 0x60, 0x2A, 'Y', kReadAt5, 49}));
  EXPECT_EQ(state_.RegMirror[49], 0x602A);
}

// Here a failed write leaves the focus on the button, while a refused address moves it into the
// field.
TEST_F(AddressAndZeroHandlersTest, ARefusedZeroPositionKeepsTheFieldAndTheFocus) {
  box_->Faults().refuseWrites = true;
  form_->BtnPresetZero->setFocus();
  Zero()->setText("100");
  form_->BtnPresetZeroClick();
  EXPECT_EQ(dialogs_.messages, Error("The zero position change was unsuccessful."));
  EXPECT_EQ(Zero()->text(), "100");
  EXPECT_EQ(form_->focusWidget(), form_->BtnPresetZero);
  EXPECT_EQ(chip_->StoredRegister(49), 0xB04D);
}

TEST_F(AddressAndZeroHandlersTest, TheZeroButtonMakesTheCurrentPositionTheZero) {
  // One step is 360 / 4096, about 0.088 degrees. The extra 0.01 puts the angle inside step 1234,
  // so rounding cannot drop it to 1233.
  chip_->SetMagnet({.angleDegrees = 1234 * 360.0 / 4096 + 0.01});
  form_->BtnZeroCurrentPos->click();
  EXPECT_EQ(chip_->StoredRegister(49), 0xB000 | 1234);
  EXPECT_EQ(Zero()->text(), "1234");
  EXPECT_TRUE(dialogs_.messages.empty());
}

// While FieldEditsArmed is false both buttons do nothing at all: no bytes, no message, and the
// typed text is not even set back.
TEST_F(AddressAndZeroHandlersTest, NothingIsSetWhileTheConfigurationIsBeingShown) {
  state_.FieldEditsArmed = false;
  Address()->setText("9");
  form_->BtnDolociNaslov->click();
  Zero()->setText("9");
  form_->BtnPresetZero->click();
  EXPECT_TRUE(box_->SentBytes().empty());
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(Address()->text(), "9");
}

TEST_F(AddressAndZeroHandlersTest, LeavingAFieldForAnotherControlSetsItsValueAgain) {
  // Qt reports a focus widget for the application only while a window is active, so the form is
  // shown and activated before any focus is moved.
  form_->show();
  QApplication::setActiveWindow(form_.get());
  Address()->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), Address());

  // The text was not changed: the same address is written again.
  form_->BtnProg->setFocus();
  // Leaving the field is enough to write, with no comparison against the old value: 0x31, 0x05 is
  // what the chip already held.
  EXPECT_EQ(box_->SentBytes(), (Bytes{'Y', kReadAt5, 48, 'Y', kWriteAt5, 48, 0x31, 0x05}));

  Zero()->setFocus();
  // Cleared once the focus is in the zero field, so the bytes of the address write do not linger.
  box_->ClearRecord();
  Zero()->setText("12");
  form_->BtnProg->setFocus();
  EXPECT_EQ(chip_->StoredRegister(49), 0xB00C);

  // A bad text: its message, and the focus goes back into the field.
  Zero()->setFocus();
  Zero()->setText("x");
  form_->BtnProg->setFocus();
  EXPECT_EQ(dialogs_.messages, Error("Please enter numbers only."));
  EXPECT_EQ(QApplication::focusWidget(), Zero());
}

// Giving the focus back to the address field takes it from the zero field. If that counted as
// leaving, the zero position would be written although the user never touched it.
TEST_F(AddressAndZeroHandlersTest, TheFocusGivenBackToAFieldDoesNotLeaveTheOtherOne) {
  form_->show();
  QApplication::setActiveWindow(form_.get());
  Address()->setFocus();
  Address()->setText("12a");
  Zero()->setFocus();
  EXPECT_EQ(dialogs_.messages, Error("Please enter numbers only."));
  EXPECT_EQ(QApplication::focusWidget(), Address());
  EXPECT_TRUE(box_->SentBytes().empty());  // the zero field was not left
}

// Only a move to another control in the window may write. Losing the active window, or being
// disabled while focused, also takes the focus away, but must send nothing and show no message.
TEST_F(AddressAndZeroHandlersTest, LosingTheFocusOtherwiseIsNotLeavingTheField) {
  form_->show();
  QApplication::setActiveWindow(form_.get());
  Address()->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), Address());

  QApplication::setActiveWindow(nullptr);  // another program, or a message box
  QApplication::setActiveWindow(form_.get());
  EXPECT_EQ(QApplication::focusWidget(), Address());
  Address()->setEnabled(false);  // the poll cycle found no single chip
  EXPECT_NE(QApplication::focusWidget(), Address());
  EXPECT_TRUE(box_->SentBytes().empty());
  EXPECT_TRUE(dialogs_.messages.empty());
}

}  // namespace
}  // namespace orvexa::mainwindow
