// Whatever text is typed or pasted into the address and zero position
// fields: only the digits 0 to 9 make a value, a value out of range is
// refused, and nothing else reaches the chip.
#include <QLineEdit>

#include "MainWindowFixture.h"

namespace orvexa::mainwindow {

using testing::MainWindowFixture;

namespace {

constexpr std::uint8_t kAddress = 5;
// The bits above the low seven are not zero, so an address write that drops them is noticed:
// taking 111 (0x6F) must leave 0x3100 | 0x6F = 0x316F.
constexpr std::uint16_t kReg48 = 0x3105;  // address 5
// The top four bits are carried along: taking 1111 (0x457) must leave 0xB000 | 0x457 = 0xB457.
constexpr std::uint16_t kReg49 = 0xB04D;  // zero position 77

const std::string kNumbersOnly = "Please enter numbers only.";
const std::string kAddressRange = "The address must be between 0 and 127";
const std::string kZeroRange = "The value must be between 0 and 4095.";

class EditFieldInputTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    box_ = &AddBox("ORX001", kAddress);
    Start();
    chip_ = box_->ChipAt(kAddress);
  }

  // As after the first bus scan and configuration view.
  void Reset() {
    // Runs before each half of every case, because a value that was taken changes the chip's
    // register and, for the address, state_ as well. The chip gets its words first, since the full
    // read and the view that follow are built on them.
    chip_->SetRegister(48, kReg48);
    chip_->SetRegister(49, kReg49);
    state_.ChipAddress = kAddress;
    ASSERT_TRUE(link_.ReadAllRegisters(kAddress));
    form_->ShowConfiguration();
    // Drops the traffic of the full read above; otherwise the checks that a refused text sends no
    // byte at all could not hold.
    box_->ClearRecord();
    dialogs_.messages.clear();
  }

  std::vector<std::string> Shown() const { return dialogs_.Texts(); }

  sim::VirtualBox* box_ = nullptr;
  sim::VirtualChip* chip_ = nullptr;
};

QString Repeated(char c, int times) {
  return QString(times, QLatin1Char(c));
}

// What leaving a field with a text does: its one message, or the value it
// writes.
struct Outcome {
  std::string message;  // empty: the value is taken
  // Compared only when the message is empty, so kNotANumber can leave it at 0.
  int value = 0;
};

struct TextCase {
  const char* name;
  QString text;
  Outcome address;
  Outcome zero;
};

const Outcome kNotANumber{kNumbersOnly};

// The fields take three and four characters: a longer paste is cut to them.
TEST_F(EditFieldInputTest, OnlyTheDigitsZeroToNineMakeAValue) {
  // Every short text has at most three UTF-16 units (the emoji has two), so even the address field
  // holds it uncut. The long ones depend on the cut: nines become 999 and 9999, both out of range,
  // a trailing "x" is lost and leaves 111 and 1111, and the zeros lose their final 7 and give 0.
  const TextCase cases[] = {
      {"Arabic-Indic digit", QString::fromUtf8("٣"), kNotANumber, kNotANumber},
      {"fullwidth digits", QString::fromUtf8("１２"), kNotANumber, kNotANumber},
      {"superscript two", QString::fromUtf8("²"), kNotANumber, kNotANumber},
      {"Devanagari digits", QString::fromUtf8("१२"), kNotANumber, kNotANumber},
      {"tab between digits", "1\t2", kNotANumber, kNotANumber},
      {"line break before", "\n7", kNotANumber, kNotANumber},
      {"carriage return after", "7\r", kNotANumber, kNotANumber},
      {"zero character", QString(QChar(0)) + "7", kNotANumber, kNotANumber},
      {"delete character", "7\x7F", kNotANumber, kNotANumber},
      {"no-break space", QString::fromUtf8("1\u00A02"), kNotANumber, kNotANumber},
      {"combining accent", QString::fromUtf8("7\u0301"), kNotANumber, kNotANumber},
      {"emoji", QString::fromUtf8("😀"), kNotANumber, kNotANumber},
      {"lone surrogate", QString(QChar(0xD800)), kNotANumber, kNotANumber},
      {"plus sign", "+5", kNotANumber, kNotANumber},
      {"hexadecimal", "0x1", kNotANumber, kNotANumber},
      {"exponent", "1e2", kNotANumber, kNotANumber},
      {"decimal point", "5.0", kNotANumber, kNotANumber},
      {"long pasted digits", Repeated('9', 100'000), {kAddressRange}, {kZeroRange}},
      {"long pasted text ending in a letter", Repeated('1', 30'000) + "x", {"", 111}, {"", 1111}},
      {"long pasted text starting with a letter", "x" + Repeated('1', 30'000), kNotANumber,
       kNotANumber},
      {"long run of leading zeros", Repeated('0', 20'000) + "7", {"", 0}, {"", 0}},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    form_->EdNaslovCipa->setText(c.text);
    form_->BtnDolociNaslovClick();
    if (c.address.message.empty()) {
      EXPECT_TRUE(Shown().empty());
      EXPECT_EQ(chip_->StoredRegister(48), (kReg48 & 0xFF80) | c.address.value);
      EXPECT_EQ(state_.ChipAddress, c.address.value);
      // The address is shown as a plain number again: "000" becomes "0".
      EXPECT_EQ(form_->EdNaslovCipa->text(), QString::number(c.address.value));
    } else {
      EXPECT_EQ(Shown(), std::vector<std::string>{c.address.message});
      EXPECT_EQ(chip_->StoredRegister(48), kReg48);
      EXPECT_EQ(state_.ChipAddress, kAddress);
      // A refused text is replaced by the address still in force.
      EXPECT_EQ(form_->EdNaslovCipa->text(), "5");
      EXPECT_TRUE(box_->SentBytes().empty());
    }

    Reset();
    form_->EdPosZ->setText(c.text);
    // Read after the cut but before the click, because a taken zero position stays as typed:
    // "0000" is not shortened to "0", unlike in the address field.
    const QString taken = form_->EdPosZ->text();
    form_->BtnPresetZeroClick();
    if (c.zero.message.empty()) {
      EXPECT_TRUE(Shown().empty());
      EXPECT_EQ(chip_->StoredRegister(49), (kReg49 & 0xF000) | c.zero.value);
      EXPECT_EQ(form_->EdPosZ->text(), taken);
    } else {
      EXPECT_EQ(Shown(), std::vector<std::string>{c.zero.message});
      EXPECT_EQ(chip_->StoredRegister(49), kReg49);
      // The low twelve bits of kReg49, 0x04D, shown in decimal.
      EXPECT_EQ(form_->EdPosZ->text(), "77");
      EXPECT_TRUE(box_->SentBytes().empty());
    }
  }
}

}  // namespace
}  // namespace orvexa::mainwindow
