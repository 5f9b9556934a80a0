// EEPROM programming and reading against the virtual box.
#include <array>

#include "ChipFixture.h"
#include "WriteHookDriver.h"
#include "chip/EepromTransfer.h"
#include "chip/PowerDownSuspension.h"

namespace orvexa::chip {
namespace {

using testing::ChipFixture;
using testing::WriteHookDriver;
using Wire = std::vector<std::string>;
using Config = std::array<std::uint16_t, 8>;

// Registers 48 to 55: address 5, then fields and carried words.
constexpr Config kConfig{0x0005, 0x1234, 0x0BCD, 0x0142, 0x1111, 0x2222, 0x3333, 0x4444};

// Runs ProgramEeprom and ReadEepromConfiguration against the virtual chip, whose registers 0 to 7
// are the stored image of registers 48 to 55. Configure sets the chip and the mirror, the transfer
// runs, and the tests then compare the commands sent, the chip's registers and RegMirror. With the
// power-down bit 0x0200 set in register 48, both transfers clear it first and set it again only
// after success. Tests that need a fault at one particular write go through hookedLink_, the
// others through link_ and the faults of the box.
class EepromTransferTest : public ChipFixture {
 protected:
  // The chip and RegMirror hold `config` in registers 48 to 55; the chip's
  // image holds `stored`.
  void Configure(const Config& config, const Config& stored) {
    for (std::size_t k = 0; k < 8; ++k) {
      chip_->SetRegister(48 + k, config[k]);
      // Register k stores what register 48 + k takes over. The mirror of registers 0 to 7 is not
      // set here, so a test that needs a stale or matching image there sets it itself.
      chip_->SetRegister(k, stored[k]);
      state_.RegMirror[48 + k] = config[k];
    }
  }
  void Configure(const Config& config) {
    Config stored = config;
    // Words 1 to 3 differ from the configuration, so they match only after they have been written.
    // Words 4 to 7 already match, which they must, as programming does not write them.
    stored[1] = stored[2] = stored[3] = 0;  // an older configuration
    Configure(config, stored);
  }
  Config Image() const {
    Config image{};
    for (std::size_t k = 0; k < 8; ++k) {
      image[k] = chip_->StoredRegister(k);
    }
    return image;
  }

  // hooked_ has to be declared before hookedLink_, because members are initialised in the order of
  // declaration and the link is built on the driver. Both links share state_, so their results
  // appear in the same mirror.
  WriteHookDriver hooked_{driver_};
  link::InterfaceLink hookedLink_{state_, hooked_, clock_, dialogs_,
                                  platform::SettingsBesideExecutable(folder_ / "orvexa-interface")};
};

TEST_F(EepromTransferTest, ProgrammingWithPowerDownOffStoresFourWordsAndChecksEight) {
  Configure(kConfig);
  EXPECT_EQ(ProgramEeprom(link_), ProgramOutcome::Programmed);
  EXPECT_EQ(Sent(), (Wire{"W0=0005", "W1=1234", "W2=0BCD", "W3=0142", "A"}));
  EXPECT_EQ(Image(), kConfig);
  EXPECT_EQ(chip_->StoredRegister(48), 0x0005);
}

TEST_F(EepromTransferTest, ProgrammingWithPowerDownOnStoresItWithTheBitSet) {
  Config config = kConfig;
  // This is address 5 with the power-down bit 0x0200 of register 48 added.
  config[0] = 0x0205;
  Configure(config);
  EXPECT_EQ(ProgramEeprom(link_), ProgramOutcome::Programmed);
  // The image is first written and checked with the bit clear, and only then does word 0 get its
  // final value. Writing word 0 also makes the virtual chip load the image into register 48, so
  // W0=0205 turns power-down on again and W48=0005 clears it before register 0 is read. The last
  // write restores the bit.
  EXPECT_EQ(Sent(), (Wire{"W48=0005", "W0=0005", "W1=1234", "W2=0BCD", "W3=0142", "A", "W0=0205",
                          "W48=0005", "R0", "W48=0205"}));
  EXPECT_EQ(chip_->StoredRegister(0), 0x0205);
  EXPECT_EQ(chip_->StoredRegister(48), 0x0205);
  EXPECT_EQ(state_.RegMirror[0], 0x0205);
  EXPECT_EQ(state_.RegMirror[48], 0x0205);
}

TEST_F(EepromTransferTest, RegistersBeyondTheFourWrittenMustEqualTheirStoredWords) {
  Config config = kConfig;
  config[0] = 0x0205;
  Config stored = config;
  // Word 6 is outside the four that programming writes, so this difference from 0x3333 remains in
  // the image.
  stored[6] = 0x3330;
  Configure(config, stored);
  // Unlike the virtual chip, a chip that keeps registers 52 to 55 when EEPROM
  // register 0 is written.
  hooked_.afterWrite = [&](std::uint8_t reg, std::uint16_t) {
    // The write of word 0 makes the virtual chip load 0x3330 into register 54, which would hide
    // the difference. Putting 0x3333 back afterwards keeps it visible to the check.
    if (reg == 0) {
      chip_->SetRegister(54, config[6]);
    }
  };
  EXPECT_EQ(ProgramEeprom(hookedLink_), ProgramOutcome::Mismatch);
  // Nothing more is written, so power-down stays suspended.
  EXPECT_EQ(Sent(), (Wire{"W48=0005", "W0=0005", "W1=1234", "W2=0BCD", "W3=0142", "A"}));
  EXPECT_EQ(chip_->StoredRegister(48), 0x0005);
  EXPECT_EQ(ProgramFailureText(ProgramOutcome::Mismatch),
            "The data was not correctly written to the EEPROM");
}

TEST_F(EepromTransferTest, AStuckEepromBitIsAMismatch) {
  Configure(kConfig);
  // Word 2 should be 0x0BCD, but with bit 0 held at zero it becomes 0x0BCC. The write itself is
  // accepted, so only the comparison afterwards can notice.
  chip_->SetStuckEepromBits(2, 0x0001, 0x0000);
  EXPECT_EQ(ProgramEeprom(link_), ProgramOutcome::Mismatch);
}

TEST_F(EepromTransferTest, ARefusedEepromWriteEndsProgrammingThere) {
  const Wire allWrites{"W0=0005", "W1=1234", "W2=0BCD", "W3=0142"};
  for (std::uint8_t refusedWord = 0; refusedWord < 4; ++refusedWord) {
    SCOPED_TRACE(refusedWord);
    // Each round needs the old image again, since the round before has already replaced some of
    // its words.
    Configure(kConfig);
    const Config before = Image();
    box_->ClearRecord();
    hooked_.refuse = [&](std::uint8_t reg, std::uint16_t) { return reg == refusedWord; };
    EXPECT_EQ(ProgramEeprom(hookedLink_), ProgramOutcome::NotWritten);
    // The refused write is in the log too, hence the + 1: with word 2 refused, three writes are
    // seen, but only words 0 and 1 have changed.
    EXPECT_EQ(Sent(), Wire(allWrites.begin(), allWrites.begin() + refusedWord + 1));
    // The words written before the refusal are not restored.
    for (std::size_t k = 0; k < 8; ++k) {
      EXPECT_EQ(Image()[k], k < refusedWord ? kConfig[k] : before[k]) << k;
    }
  }
  EXPECT_EQ(ProgramFailureText(ProgramOutcome::NotWritten), "Can not write to the EEPROM");
}

TEST_F(EepromTransferTest, ARefusedEepromWriteWithPowerDownOnLeavesItSuspended) {
  Config config = kConfig;
  config[0] = 0x0205;
  Configure(config);
  // This fault spares register 48, so suspending power-down succeeds and the refusal comes at the
  // first word of the image.
  box_->Faults().refuseEepromWrites = true;
  EXPECT_EQ(ProgramEeprom(link_), ProgramOutcome::NotWritten);
  EXPECT_EQ(Sent(), (Wire{"W48=0005", "W0=0005"}));
  EXPECT_EQ(chip_->StoredRegister(48), 0x0005);
  EXPECT_EQ(state_.RegMirror[48], 0x0005);
}

TEST_F(EepromTransferTest, TheRepeatedWritesGiveUpAfterTenRefusals) {
  Config config = kConfig;
  config[0] = 0x0205;
  const int bound = PowerDownSuspension::kMaxWriteAttempts;

  // Suspending: register 48 never takes the cleared bit.
  Configure(config);
  box_->Faults().refuseWrites = true;
  EXPECT_EQ(ProgramEeprom(link_), ProgramOutcome::NotWritten);
  EXPECT_EQ(Sent(), Wire(bound, "W48=0005"));
  box_->Faults().refuseWrites = false;

  // Restoring: the image never takes the set bit.
  Configure(config);
  box_->ClearRecord();
  // Only the value with the bit set is refused. W0=0005 has to pass, or programming would end long
  // before the restoring step.
  hooked_.refuse = [](std::uint8_t reg, std::uint16_t value) {
    return reg == 0 && value == 0x0205;
  };
  EXPECT_EQ(ProgramEeprom(hookedLink_), ProgramOutcome::NotWritten);
  Wire expected{"W48=0005", "W0=0005", "W1=1234", "W2=0BCD", "W3=0142", "A"};
  // The ten attempts follow a completed check, so the image holds the right words apart from the
  // power-down bit. Register 48 is left suspended as well.
  expected.insert(expected.end(), bound, "W0=0205");
  EXPECT_EQ(Sent(), expected);
  EXPECT_EQ(chip_->StoredRegister(48), 0x0005);
}

TEST_F(EepromTransferTest, ProgrammingThatCannotReadTheImageBackChecksNothing) {
  // The mirror holds an image that would match, from an earlier read.
  Configure(kConfig, kConfig);
  for (std::size_t k = 0; k < 8; ++k) {
    state_.RegMirror[k] = kConfig[k];
  }
  // The real word 3 becomes 0x0143 while the mirror still says 0x0142. Comparing the stale mirror
  // would report success and a completed reading a mismatch, so NotVerified shows that neither
  // comparison was made.
  chip_->SetStuckEepromBits(3, 0x0001, 0x0001);
  box_->Faults().replyFault = sim::ReplyFault::Drop;
  // This loses the reply to the transfer logged as A. The writes of single registers still
  // succeed.
  box_->Faults().replyFaultCommand = 'W';
  EXPECT_EQ(ProgramEeprom(link_), ProgramOutcome::NotVerified);
  EXPECT_EQ(ProgramFailureText(ProgramOutcome::NotVerified), "The reading was unsuccessful.");
}

// Reading.

TEST_F(EepromTransferTest, ReadingMakesTheChipTakeItsStoredConfiguration) {
  Config stored = kConfig;
  Configure({0x0005, 0x0001, 0x0002, 0x0003, 0, 0, 0, 0}, stored);
  // Reading writes register 0 back to make the chip load its image, so the value must be the one
  // just read. Writing 0x7777 would alter the image.
  state_.RegMirror[0] = 0x7777;  // stale: register 0 is read first
  EXPECT_TRUE(ReadEepromConfiguration(link_));
  // Register 48 is read but not written while power-down is off.
  EXPECT_EQ(Sent(), (Wire{"R48", "R0", "W0=0005", "A"}));
  for (std::size_t k = 0; k < 8; ++k) {
    EXPECT_EQ(chip_->StoredRegister(48 + k), stored[k]);
    EXPECT_EQ(state_.RegMirror[48 + k], stored[k]);
  }
  EXPECT_EQ(state_.ChipAddress, kAddress);
}

TEST_F(EepromTransferTest, ReadingFollowsTheAddressStoredInTheEeprom) {
  Config stored = kConfig;
  stored[0] = 0x0009;
  Configure(kConfig, stored);
  EXPECT_TRUE(ReadEepromConfiguration(link_));
  EXPECT_EQ(Sent(), (Wire{"R48", "R0", "W0=0009", "A"}));
  // Writing word 0 moved the chip to the stored address 9, so the reading that follows must
  // already go there.
  EXPECT_EQ(box_->CommandLog().back().request[1], 9 * 2);
  EXPECT_EQ(state_.ChipAddress, 9);
  EXPECT_EQ(chip_->Address(), 9);
  EXPECT_EQ(state_.RegMirror[49], 0x1234);
}

TEST_F(EepromTransferTest, ReadingWithPowerDownOnEndsWithItOnWhateverIsStored) {
  Config config = kConfig;
  config[0] = 0x0205;
  // Loading this image leaves register 48 at 0x0005, so the power-down bit seen at the end can
  // only come from the last write, W48=0205. The image itself is not given the bit.
  Configure(config, kConfig);  // stored with power-down off
  EXPECT_TRUE(ReadEepromConfiguration(link_));
  EXPECT_EQ(Sent(), (Wire{"R48", "W48=0005", "R0", "W0=0005", "A", "W48=0205"}));
  EXPECT_EQ(chip_->StoredRegister(48), 0x0205);
  EXPECT_EQ(state_.RegMirror[48], 0x0205);
}

TEST_F(EepromTransferTest, AFailedReadingLeavesPowerDownSuspended) {
  Config config = kConfig;
  config[0] = 0x0205;
  Configure(config, config);
  box_->Faults().replyFault = sim::ReplyFault::Drop;
  box_->Faults().replyFaultCommand = 'W';
  // The loss strikes only at the final reading, after suspending and loading have succeeded, so
  // this is the latest point at which the transfer can fail before restoring.
  EXPECT_FALSE(ReadEepromConfiguration(link_));
  // The bit is not set again.
  EXPECT_EQ(Sent(), (Wire{"R48", "W48=0005", "R0", "W0=0205", "A"}));
  EXPECT_EQ(state_.RegMirror[48], 0x0005);
}

TEST_F(EepromTransferTest, ReadingEndsWithoutWritingWhenRegister48DidNotArrive) {
  Config config = kConfig;
  config[0] = 0x0205;
  Configure(config);
  // Its low seven bits are address 1. Cleared of the power-down bit and written, it would move the
  // chip there from 5.
  state_.RegMirror[48] = 0x0201;  // stale: must not reach the chip
  // The lost reply is that of the very next register read, R48.
  DropRegisterReplies(1);
  EXPECT_FALSE(ReadEepromConfiguration(link_));
  EXPECT_EQ(Sent(), (Wire{"R48"}));
  EXPECT_EQ(chip_->StoredRegister(48), 0x0205);
}

TEST_F(EepromTransferTest, ReadingNeverWritesTheImageWithAValueThatDidNotArrive) {
  Config config = kConfig;
  config[0] = 0x0205;
  Configure(config, config);
  state_.RegMirror[0] = 0x0009;  // stale: would move the chip and change its image
  // The reply to the read of EEPROM register 0 gets lost.
  hooked_.afterWrite = [&](std::uint8_t reg, std::uint16_t) {
    // Arming the fault after the write of register 48 lets the reply to R48 through and loses the
    // one to R0. Armed at the start, it would repeat the test above.
    if (reg == 48) {
      DropRegisterReplies(1);
    }
  };
  EXPECT_FALSE(ReadEepromConfiguration(hookedLink_));
  EXPECT_EQ(Sent(), (Wire{"R48", "W48=0005", "R0"}));
  EXPECT_EQ(chip_->StoredRegister(0), 0x0205);
  EXPECT_EQ(state_.ChipAddress, kAddress);
}

}  // namespace
}  // namespace orvexa::chip
