// The "PROG" and "READ" buttons on the virtual box.
#include <QLineEdit>

#include <cstdio>
#include <functional>

#include "MainWindowFixture.h"
#include "widgets/GlyphButton.h"
#include "widgets/RadioGroup.h"

namespace orvexa::mainwindow {

using testing::MainWindowFixture;

namespace {

using Config = std::array<std::uint16_t, 8>;
using Wire = std::vector<std::string>;

// Registers 48 to 55: address 0, then fields and carried words.
constexpr Config kConfig{0x0000, 0x1234, 0x0BCD, 0x0142, 0x1111, 0x2222, 0x3333, 0x4444};
// Bit 9 of the first configuration word, which is clear in kConfig; tests that need power-down on
// replace that word with this one.
constexpr std::uint16_t kPowerDown = 0x0200;

class EepromTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    box_ = &AddBox();
    Start();
    chip_ = box_->ChipAt(0);
  }

  // The chip holds `config` in registers 48 to 55 and `stored` in its
  // image; the window shows it, as after a reload.
  void Configure(const Config& config, const Config& stored) {
    // Register k of the image and register 48 + k of the configuration are a pair, so a test can
    // make them differ in one word and see which side an operation followed.
    for (std::size_t k = 0; k < 8; ++k) {
      chip_->SetRegister(48 + k, config[k]);
      chip_->SetRegister(k, stored[k]);
    }
    ASSERT_TRUE(link_.ReadAllRegisters(0));
    form_->ShowConfiguration();
    // Forgets the full read made here, so Sent() lists only what the button under test causes.
    box_->ClearRecord();
  }

  // Taken from the simulated chip directly, not from the window's copy, so it shows what was
  // really stored.
  Config Image() const {
    Config image{};
    for (std::size_t k = 0; k < 8; ++k) {
      image[k] = chip_->StoredRegister(k);
    }
    return image;
  }

  // The commands sent: "R48" a register read, "W48=0305" a write (hex),
  // "A" all registers.
  Wire Sent() const {
    Wire texts;
    for (const sim::WireCommand& command : box_->CommandLog()) {
      const std::vector<std::uint8_t>& r = command.request;
      // A command of another kind stays in the list as "?", so it makes a comparison fail instead
      // of going unnoticed.
      char text[16] = "?";
      // The lowest bit of the second byte tells a read from a write, and the chip address sits
      // above it. The register number follows, then for a write the word with its high byte first:
      // 0x02, 0x00 for register 48 gives "W48=0200".
      if (r[0] == 'Y' && (r[1] & 1) != 0) {
        std::snprintf(text, sizeof text, "R%d", r[2]);
      } else if (r[0] == 'Y') {
        std::snprintf(text, sizeof text, "W%d=%02X%02X", r[2], r[3], r[4]);
      } else if (r[0] == 'W') {
        std::snprintf(text, sizeof text, "A");
      }
      texts.emplace_back(text);
    }
    return texts;
  }

  // Records in enabledWhileOpen_ whether the button was enabled while each
  // message was open.
  void WatchWhileMessagesAreOpen(widgets::GlyphButton* button) {
    // One entry is added per message, so comparing with a single false also proves that only one
    // message opened.
    dialogs_.whileOpen = [this, button](const platform::UserMessage&) {
      enabledWhileOpen_.push_back(button->isEnabled());
    };
  }

  static std::vector<platform::UserMessage> Error(const std::string& text) {
    return {{platform::MessageIcon::Warning, "Error", text}};
  }

  widgets::RadioGroup* Pdee() const { return Control<widgets::RadioGroup>("RgPdee"); }

  sim::VirtualBox* box_ = nullptr;
  sim::VirtualChip* chip_ = nullptr;
  std::vector<bool> enabledWhileOpen_;
};

TEST_F(EepromTest, ProgrammingWithPowerDownOffStoresTheConfiguration) {
  Config stored = kConfig;
  // Differs from 0x0142 in kConfig, so the image can equal kConfig only if word 3 was really
  // written.
  stored[3] = 0x0000;  // an older resolution
  Configure(kConfig, stored);
  form_->BtnProg->click();
  EXPECT_TRUE(dialogs_.messages.empty());
  // Only the first four words are programmed; words 4 to 7 already agree in this set-up. With
  // power-down off, register 48 is not written at all.
  EXPECT_EQ(Sent(), (Wire{"W0=0000", "W1=1234", "W2=0BCD", "W3=0142", "A"}));
  EXPECT_EQ(Image(), kConfig);
  EXPECT_TRUE(form_->BtnProg->isEnabled());
}

TEST_F(EepromTest, ProgrammingWithPowerDownOnStoresItOnAndKeepsItOn) {
  Config config = kConfig;
  config[0] = kPowerDown;
  Configure(config, kConfig);
  form_->BtnProg->click();
  EXPECT_TRUE(dialogs_.messages.empty());
  // Programming clears this bit in register 48 first, so the word stored must still carry the
  // setting from before, and the register must get it back afterwards.
  EXPECT_EQ(chip_->StoredRegister(0) & kPowerDown, kPowerDown);
  EXPECT_EQ(chip_->StoredRegister(48) & kPowerDown, kPowerDown);
  EXPECT_EQ(Pdee()->ItemIndex(), 1);
}

TEST_F(EepromTest, ProgrammingFailuresAreShownWithTheConfigurationAsItIsNow) {
  struct Case {
    const char* name;
    std::function<void()> fault;
    std::string message;
    int pdeeShown;
  };
  // Power-down is on at the start of each row. Only where register 48 refuses the write does it
  // stay on (index 1); in the others it is already suspended when the failure comes (index 0). The
  // stuck bit turns word 1 from 0x1234 into 0x1235, which the comparison after writing must catch.
  const Case cases[] = {
      {"an EEPROM write refused", [&] { box_->Faults().refuseEepromWrites = true; },
       "Can not write to the EEPROM", 0},
      {"power-down never suspended", [&] { box_->Faults().refuseWrites = true; },
       "Can not write to the EEPROM", 1},
      {"a stuck EEPROM bit", [&] { chip_->SetStuckEepromBits(1, 0x0001, 0x0001); },
       "The data was not correctly written to the EEPROM", 0},
      {"the image not read back",
       [&] {
         // Only the full read is answered with 'W', so the writes before it succeed and just the
         // check of the image fails.
         box_->Faults().replyFault = sim::ReplyFault::Drop;
         box_->Faults().replyFaultCommand = 'W';
       },
       "The reading was unsuccessful.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box_->Faults() = {};
    // Stuck bits belong to the chip, so resetting the box's faults does not remove them.
    chip_->ClearStuckEepromBits();
    Config config = kConfig;
    config[0] = kPowerDown;
    Configure(config, config);
    dialogs_.messages.clear();
    enabledWhileOpen_.clear();
    WatchWhileMessagesAreOpen(form_->BtnProg);
    // Set only now, because Configure needs a working full read.
    c.fault();
    form_->BtnProg->click();
    EXPECT_EQ(dialogs_.messages, Error(c.message));
    EXPECT_EQ(enabledWhileOpen_, std::vector<bool>{false});
    EXPECT_TRUE(form_->BtnProg->isEnabled());
    // A suspended power-down stays suspended and the view says so.
    EXPECT_EQ(Pdee()->ItemIndex(), c.pdeeShown);
  }
}

TEST_F(EepromTest, TheRepeatedWritesEndAfterTenRefusals) {
  Config config = kConfig;
  config[0] = kPowerDown;
  Configure(config, config);
  box_->Faults().refuseWrites = true;
  form_->BtnProg->click();
  // Clearing bit 9 of 0x0200 gives 0x0000. After the tenth refusal no "W0" may follow: the image
  // is not touched while power-down is still on.
  EXPECT_EQ(Sent(), Wire(10, "W48=0000"));
  EXPECT_EQ(dialogs_.messages, Error("Can not write to the EEPROM"));
}

TEST_F(EepromTest, ProgrammingWaitsForARunningPollTickAndReadingDoesNot) {
  Configure(kConfig, kConfig);
  state_.PollBusy = true;
  // A value no check accepts: if the timer below never fires during the click, it stays 99 and the
  // test fails.
  std::size_t sentWhileTheTickRan = 99;
  // Fires only when events are processed, so the wait inside the click has to let them run;
  // clearing PollBusy here is what ends that wait.
  QTimer::singleShot(0, form_.get(), [&] {
    sentWhileTheTickRan = box_->CommandLog().size();
    state_.PollBusy = false;
  });
  form_->BtnProg->click();
  EXPECT_EQ(sentWhileTheTickRan, 0u);

  state_.PollBusy = true;
  box_->ClearRecord();
  form_->BtnRead->click();
  // The flag is still set and nothing is going to clear it, yet the whole reading goes out.
  EXPECT_EQ(Sent(), (Wire{"R48", "R0", "W0=0000", "A"}));
  state_.PollBusy = false;
}

TEST_F(EepromTest, ReadingFollowsTheStoredAddressAndShowsTheStoredConfiguration) {
  Config stored = kConfig;
  stored[0] = 0x0009;
  // The low three bits select the resolution. kConfig has 2 there (0x0142), so index 3 can only
  // come from the stored word.
  stored[3] = 0x0003;  // resolution 512
  Configure(kConfig, stored);
  form_->BtnRead->click();
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(Sent(), (Wire{"R48", "R0", "W0=0009", "A"}));
  // Sent() leaves out the address of a full read, so it is checked in the raw request: 9 shifted
  // left by one bit is 18. Writing word 0 has already moved the chip to address 9.
  EXPECT_EQ(box_->CommandLog().back().request[1], 9 * 2);
  EXPECT_EQ(state_.ChipAddress, 9);
  EXPECT_EQ(form_->EdNaslovCipa->text(), "9");
  EXPECT_EQ(Control<widgets::RadioGroup>("RgACC")->ItemIndex(), 3);
  EXPECT_EQ(state_.ResolutionCounts, 512);
  EXPECT_TRUE(form_->BtnRead->isEnabled());
}

TEST_F(EepromTest, ReadingWithPowerDownOnEndsWithItOn) {
  Config config = kConfig;
  config[0] = kPowerDown;
  Configure(config, kConfig);  // stored with power-down off
  form_->BtnRead->click();
  // Power-down is cleared before the image is read and set again at the very end, on top of the
  // stored word: 0x0000 | 0x0200.
  EXPECT_EQ(Sent(), (Wire{"R48", "W48=0000", "R0", "W0=0000", "A", "W48=0200"}));
  EXPECT_EQ(chip_->StoredRegister(48), kPowerDown);
  EXPECT_EQ(Pdee()->ItemIndex(), 1);
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(EepromTest, AFailedReadingIsShownOnceAndTheViewKeepsItsContents) {
  Config stored = kConfig;
  stored[0] = 0x0009;
  Configure(kConfig, stored);
  WatchWhileMessagesAreOpen(form_->BtnRead);
  // Drops only the reply to the closing full read; the register reads and the write of word 0
  // before it still work.
  box_->Faults().replyFault = sim::ReplyFault::Drop;
  box_->Faults().replyFaultCommand = 'W';
  form_->BtnRead->click();
  EXPECT_EQ(dialogs_.messages, Error("The reading was unsuccessful."));
  EXPECT_EQ(enabledWhileOpen_, std::vector<bool>{false});
  EXPECT_TRUE(form_->BtnRead->isEnabled());
  EXPECT_EQ(state_.ChipAddress, 9);  // already the stored address
  // The view is not drawn again after a failure, so it still shows the address from Configure.
  EXPECT_EQ(form_->EdNaslovCipa->text(), "0");
}

TEST_F(EepromTest, ReadingWritesNothingWhenRegister48CannotBeRead) {
  Config config = kConfig;
  config[0] = kPowerDown;
  Configure(config, kConfig);
  box_->Faults().replyFault = sim::ReplyFault::Drop;
  box_->Faults().replyFaultCommand = 'Y';
  // Only the first reply is lost. Later commands would be answered, so the single "R48" below
  // shows that the reading stops by itself.
  box_->Faults().replyFaultCount = 1;
  form_->BtnRead->click();
  EXPECT_EQ(Sent(), Wire{"R48"});
  EXPECT_EQ(dialogs_.messages, Error("The reading was unsuccessful."));
  EXPECT_EQ(chip_->StoredRegister(48), kPowerDown);
}

}  // namespace
}  // namespace orvexa::mainwindow
