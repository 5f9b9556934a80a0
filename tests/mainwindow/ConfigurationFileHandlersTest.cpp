// Saving the configuration registers to a file and loading them back into
// the chip on the virtual box.
#include <QLineEdit>

#include <deque>
#include <fstream>
#include <iterator>

#include "MainWindowFixture.h"
#include "widgets/GlyphButton.h"
#include "widgets/RadioGroup.h"

namespace orvexa::mainwindow {

using testing::MainWindowFixture;

namespace {

using Config = std::array<std::uint16_t, 8>;

// Registers 48 to 55 of the chip before a load: address 0, resolution 4096.
constexpr Config kChipConfig{0x0000, 0x1001, 0x2002, 0x0000, 0x4004, 0x5005, 0x6006, 0x7007};
// A file's configuration: address 0, zero position 0x234, resolution 512.
const std::string kFileBytes("\x00\x00\x34\x12\xCD\x0B\x43\x01\x11\x11\x22\x22\x33\x33\x44\x44",
                             16);
// The same eight words as kFileBytes, which holds each one low byte first: the bytes 34 12 are
// 0x1234. Change the two together.
constexpr Config kFileConfig{0x0000, 0x1234, 0x0BCD, 0x0143, 0x1111, 0x2222, 0x3333, 0x4444};

// Each test starts with the chip, the program's mirror and the controls all holding kChipConfig. A
// load that reaches only some of the three is then caught, because the helpers read the chip and
// the mirror separately.
class ConfigurationFileHandlersTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    box_ = &AddBox();
    Start();
    // The pointer stays with the chip itself, so tests can still use it after a load has moved the
    // chip to another address.
    chip_ = box_->ChipAt(0);
    for (std::size_t k = 0; k < 8; ++k) {
      chip_->SetRegister(48 + k, kChipConfig[k]);
    }
    // The order matters: the registers are read into the mirror, the controls are filled from it,
    // and only then is the record cleared, so that SentBytes holds nothing but the commands of the
    // test.
    ASSERT_TRUE(link_.ReadAllRegisters(0));
    form_->ShowConfiguration();
    box_->ClearRecord();
  }

  // Replaces an earlier file of the same name. The stream is a temporary that closes at the end of
  // its statement, so the file is complete before the path is handed out.
  std::string FileWith(const std::string& bytes, const std::string& name = "settings.orx") {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  // A file that cannot be opened gives an empty string rather than an error.
  static std::string Contents(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }

  // Queues only the answer to the file dialog. A test that wants the load carried out must also
  // queue a Yes, since the question is otherwise answered with No.
  void Load(const std::string& path) {
    dialogs_.fileAnswers.push_back(path);
    form_->BtnLoad->click();
  }

  // Reads the registers stored in the simulated chip, with no command on the link, so the check
  // leaves the record of sent bytes unchanged.
  Config ChipConfig() const {
    Config config{};
    for (std::size_t k = 0; k < 8; ++k) {
      config[k] = chip_->StoredRegister(48 + k);
    }
    return config;
  }
  // The program's own copy of the same eight registers, which can differ from the chip until a
  // read or a write brings them together.
  Config MirrorConfig() const {
    Config config{};
    for (std::size_t k = 0; k < 8; ++k) {
      config[k] = state_.RegMirror[48 + k];
    }
    return config;
  }

  // A list of one, so comparing it with the recorded messages also proves that there was no second
  // message.
  static std::vector<platform::UserMessage> Error(const std::string& text) {
    return {{platform::MessageIcon::Warning, "Error", text}};
  }
  // The question before a load: what it changes, field by field.
  static platform::UserMessage LoadQuestion(const std::string& text) {
    return {platform::MessageIcon::Warning, "Load configuration",
            text + "\n\nWrite it to the chip?"};
  }
  static std::string NotSavedHere(int bytes) {
    return "This file is not a configuration saved by this program (" + std::to_string(bytes) +
           " bytes).\n\n";
  }
  // Each entry in lines begins with its own newline, so a blank line separates the heading from
  // the first change.
  static std::string Changes(const std::string& lines, const std::string& file = "settings.orx") {
    return "Loading " + file + " changes the chip's configuration:\n" + lines;
  }

  sim::VirtualBox* box_ = nullptr;
  sim::VirtualChip* chip_ = nullptr;
};

TEST_F(ConfigurationFileHandlersTest, SavingAndLoadingBackReproducesTheRegisters) {
  // A name that is not plain ASCII reaches the file system as typed.
  const std::filesystem::path path = folder_ / std::u8string(u8"nastavitve č.orx");
  // Only the mirror is changed; the chip still holds kChipConfig. The saved bytes can therefore
  // come only from the mirror.
  for (std::size_t k = 0; k < 8; ++k) {
    state_.RegMirror[48 + k] = kFileConfig[k];
  }
  // The dialog's answer is a plain string of UTF-8 bytes, hence the cast from char8_t.
  dialogs_.fileAnswers.push_back(reinterpret_cast<const char*>(path.u8string().c_str()));
  form_->BtnSave->click();
  EXPECT_EQ(dialogs_.lastFileOptions.filter, "Orvexa configuration file|*.orx");
  EXPECT_EQ(dialogs_.lastFileOptions.defaultExtension, "*.orx");
  EXPECT_TRUE(dialogs_.lastFileOptions.confirmOverwrite);
  // Nothing is read from the chip for saving.
  EXPECT_TRUE(box_->SentBytes().empty());
  EXPECT_EQ(Contents(path), kFileBytes);

  // This Yes stays unused. The file matches the mirror, so no question comes up, yet the registers
  // are still written to the chip, which held other values.
  dialogs_.yesNoAnswers = {true};
  Load(reinterpret_cast<const char*>(path.u8string().c_str()));
  EXPECT_FALSE(dialogs_.lastFileOptions.confirmOverwrite);
  EXPECT_EQ(ChipConfig(), kFileConfig);
  EXPECT_EQ(MirrorConfig(), kFileConfig);
  // Entry 3 is resolution 512 and entry 0 is 4096.
  EXPECT_EQ(Control<widgets::RadioGroup>("RgACC")->ItemIndex(), 3);
  // 564 is 0x234, the zero position within register 49's value 0x1234.
  EXPECT_EQ(form_->EdPosZ->text(), "564");
  EXPECT_TRUE(dialogs_.messages.empty());
  // The file holds what the window held: nothing to ask about.
  EXPECT_TRUE(dialogs_.questions.empty());
}

TEST_F(ConfigurationFileHandlersTest, ALoadAsksFirstTellingWhatChangesFieldByField) {
  Load(FileWith(kFileBytes));
  // Register 48 is absent because it is zero on both sides. Register 51 goes from 0x0000 to 0x0143
  // and is told as two settings, resolution and tacho range, while registers without named
  // settings are given in hex.
  EXPECT_EQ(dialogs_.questions, std::vector<platform::UserMessage>{
                                    LoadQuestion(Changes("\nZero position: 1 → 564"
                                                         "\nRegister 50: 0x2002 → 0x0BCD"
                                                         "\nResolution: 4096 → 512"
                                                         "\nTacho measuring range [Hz]: 2048 → 64"
                                                         "\nRegister 52: 0x4004 → 0x1111"
                                                         "\nRegister 53: 0x5005 → 0x2222"
                                                         "\nRegister 54: 0x6006 → 0x3333"
                                                         "\nRegister 55: 0x7007 → 0x4444"))});
  // No, the default, writes nothing.
  EXPECT_TRUE(box_->SentBytes().empty());
  EXPECT_EQ(ChipConfig(), kChipConfig);
  EXPECT_EQ(MirrorConfig(), kChipConfig);
  EXPECT_EQ(Control<widgets::RadioGroup>("RgACC")->ItemIndex(), 0);
}

TEST_F(ConfigurationFileHandlersTest, SavingBeforeAnyReadStoresSixteenZeroBytes) {
  // SetUp has already read the chip, so the mirror is zeroed to bring back the state before any
  // read.
  state_.RegMirror.fill(0);
  dialogs_.fileAnswers.push_back((folder_ / "empty.orx").string());
  form_->BtnSave->click();
  EXPECT_EQ(Contents(folder_ / "empty.orx"), std::string(16, '\0'));
}

TEST_F(ConfigurationFileHandlersTest, ASaveThatFailsShowsTheFileSystemsReasonAndKeepsTheOldFile) {
  const std::string missingFolder = (folder_ / "missing" / "a.orx").string();
  dialogs_.fileAnswers.push_back(missingFolder);
  form_->BtnSave->click();
  EXPECT_EQ(dialogs_.messages, Error(missingFolder + ": No such file or directory"));

  dialogs_.messages.clear();
  // The folder itself is given as the file to write, which makes the opening fail for a different
  // reason than the missing folder above.
  dialogs_.fileAnswers.push_back(folder_.string());
  form_->BtnSave->click();
  EXPECT_EQ(dialogs_.messages, Error(folder_.string() + ": Is a directory"));
}

TEST_F(ConfigurationFileHandlersTest, CancelledDialogsDoNothing) {
  const auto filesBefore = std::distance(std::filesystem::directory_iterator(folder_), {});
  // An empty answer is a cancelled dialog, one for the save and one for the load.
  dialogs_.fileAnswers = {std::nullopt, std::nullopt};
  form_->BtnSave->click();
  form_->BtnLoad->click();
  EXPECT_TRUE(box_->SentBytes().empty());
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), filesBefore);
}

TEST_F(ConfigurationFileHandlersTest, ALoadWritesAllEightRegistersThenReadsTwoOutputs) {
  dialogs_.yesNoAnswers = {true};
  Load(FileWith(kFileBytes));
  std::vector<std::uint8_t> expected;
  for (std::size_t k = 0; k < 8; ++k) {
    const auto reg = static_cast<std::uint8_t>(48 + k);
    // On the wire the high byte goes first, the reverse of the file. Register 49 with 0x1234 is
    // sent as 'Y', 0, 49, 0x12, 0x34.
    expected.insert(expected.end(), {'Y', 0, reg, static_cast<std::uint8_t>(kFileConfig[k] >> 8),
                                     static_cast<std::uint8_t>(kFileConfig[k] & 0xFF)});
  }
  // The two output reads carry 1 as their second byte where the writes carry 0, and end after the
  // register number.
  expected.insert(expected.end(), {'Y', 1, 32, 'Y', 1, 33});
  EXPECT_EQ(box_->SentBytes(), expected);
}

TEST_F(ConfigurationFileHandlersTest, FilesOfOtherLengthsSupplyTheirWholeWords) {
  struct Case {
    const char* name;
    std::string bytes;
    Config loaded;
  };
  // Registers that the file does not reach keep the chip's values. Four bytes are two words, so
  // only registers 48 and 49 change.
  Config shorter = kChipConfig;
  shorter[0] = kFileConfig[0];
  shorter[1] = kFileConfig[1];
  // The longer file has 19 bytes: the first 16 fill the registers and the rest is ignored. Its odd
  // length does not matter, unlike that of a file of 5 bytes, which is refused.
  const Case cases[] = {
      {"shorter", kFileBytes.substr(0, 4), shorter},
      {"empty", "", kChipConfig},
      {"longer", kFileBytes + "\x55\x55\x66", kFileConfig},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before has changed both the chip and the mirror, so both are set back. Otherwise
    // the question would be worked out from the wrong starting values.
    for (std::size_t k = 0; k < 8; ++k) {
      chip_->SetRegister(48 + k, kChipConfig[k]);
      state_.RegMirror[48 + k] = kChipConfig[k];
    }
    box_->ClearRecord();
    dialogs_.questions.clear();
    dialogs_.yesNoAnswers = {true};
    Load(FileWith(c.bytes));
    ASSERT_EQ(dialogs_.questions.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // question opens with the remark on the length.
    EXPECT_EQ(dialogs_.questions[0].text.rfind(NotSavedHere(static_cast<int>(c.bytes.size())), 0),
              0u)
        << dialogs_.questions[0].text;
    EXPECT_EQ(MirrorConfig(), c.loaded);
    EXPECT_EQ(ChipConfig(), c.loaded);
    EXPECT_EQ(box_->CommandLog().size(), 8u + 2u);  // all eight registers are written
  }
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(ConfigurationFileHandlersTest, NoToTheQuestionBeforeLoadingWritesNothing) {
  // The second word, bytes 01 10, is 0x1001, the value already in register 49. With the first byte
  // set to 9, the address is the only change to be listed.
  std::string moving = kFileBytes.substr(0, 2) + std::string("\x01\x10", 2);
  moving[0] = 9;
  struct Case {
    const char* name;
    std::string bytes;
    std::string question;
  };
  // A text file's first two bytes make register 48 (0x6261): the address
  // bits read 97, and it sets a bit that no control shows.
  const std::string text = "ab";
  const Case cases[] = {
      {"a text file", text,
       NotSavedHere(2) + Changes("\nChip address: 0 → 97"
                                 "\nAutonomous power down mode: Disabled → Enabled"
                                 "\nAGC: Enabled → Disabled"
                                 "\nRegister 48 bit 13: 0x0000 → 0x2000")},
      {"another address", moving, NotSavedHere(4) + Changes("\nChip address: 0 → 9")},
      {"empty", "",
       NotSavedHere(0) + "Loading settings.orx changes nothing in the chip's configuration."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs_.questions.clear();
    Load(FileWith(c.bytes));
    EXPECT_EQ(dialogs_.questions, std::vector<platform::UserMessage>{LoadQuestion(c.question)});
    // The record is not cleared between cases, so this also covers the cases before.
    EXPECT_TRUE(box_->SentBytes().empty());
    EXPECT_EQ(MirrorConfig(), kChipConfig);
    EXPECT_EQ(ChipConfig(), kChipConfig);
    EXPECT_EQ(form_->EdPosZ->text(), "1");
    EXPECT_EQ(form_->StatusNote(), "");
  }
  EXPECT_TRUE(dialogs_.messages.empty());
}

// Two chips at one address would both take every later write.
TEST_F(ConfigurationFileHandlersTest, AFileGivingTheChipAnotherChipsAddressIsRefused) {
  box_->AddChip(9);
  // The scan lets the program learn of the chip at address 9. Its commands are then cleared, so
  // that the check for no sent bytes sees only the load.
  ASSERT_TRUE(link_.ScanBus());
  box_->ClearRecord();
  std::string bytes = kFileBytes;
  bytes[0] = 9;
  // The refusal comes before any question, so this Yes is still waiting and answers the second
  // load, the one to address 10.
  dialogs_.yesNoAnswers = {true};
  Load(FileWith(bytes));
  EXPECT_EQ(dialogs_.messages,
            Error("This file gives the chip bus address 9, where another chip answers. Nothing "
                  "was loaded."));
  EXPECT_TRUE(dialogs_.questions.empty());
  EXPECT_TRUE(box_->SentBytes().empty());
  EXPECT_EQ(ChipConfig(), kChipConfig);
  EXPECT_EQ(MirrorConfig(), kChipConfig);

  // A free address is asked about as any other change.
  dialogs_.messages.clear();
  // FileWith writes settings.orx anew, with only the low byte of register 48 changed.
  bytes[0] = 10;
  Load(FileWith(bytes));
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(chip_->Address(), 10);
}

TEST_F(ConfigurationFileHandlersTest, AFileThatCannotBeUsedChangesNothing) {
  // Five bytes are two words and a half, too few to fill the registers and not a whole number of
  // words.
  const std::string odd = FileWith(kFileBytes.substr(0, 5));
  const std::string folder = folder_.string();
  const std::string missing = (folder_ / "missing.orx").string();
  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {odd, odd + ": the length is odd, and a configuration file holds whole 16-bit words."},
      {folder, folder + ": Is a directory"},
      {missing, missing + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    dialogs_.messages.clear();
    Load(c.path);
    EXPECT_EQ(dialogs_.messages, Error(c.message));
    EXPECT_EQ(MirrorConfig(), kChipConfig);
    EXPECT_EQ(ChipConfig(), kChipConfig);
    EXPECT_TRUE(box_->SentBytes().empty());
    EXPECT_EQ(form_->EdPosZ->text(), "1");
  }
}

TEST_F(ConfigurationFileHandlersTest, AFileWithAnotherAddressMovesTheChipThereWhole) {
  std::string bytes = kFileBytes;
  // The first byte of the file is the low byte of register 48, so that word becomes 0x0009.
  bytes[0] = 9;
  dialogs_.yesNoAnswers = {true};
  Load(FileWith(bytes));
  ASSERT_EQ(dialogs_.questions.size(), 1u);
  // The newline after the 9 ends the entry, so an address such as 90 would not match.
  EXPECT_NE(dialogs_.questions[0].text.find("\nChip address: 0 → 9\n"), std::string::npos)
      << dialogs_.questions[0].text;
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(chip_->Address(), 9);
  // The program must follow the chip to its new address, or its next commands would go to the old
  // one.
  EXPECT_EQ(state_.ChipAddress, 9);
  Config expected = kFileConfig;
  expected[0] = 9;
  // All eight registers have to arrive, although one of them changes the address of the chip
  // during the load.
  EXPECT_EQ(ChipConfig(), expected);
  EXPECT_EQ(form_->EdNaslovCipa->text(), "9");
}

TEST_F(ConfigurationFileHandlersTest, ALoadThatStopsAtARefusedWriteSaysSoAndShowsTheChip) {
  std::vector<int> resolutionShownWhileOpen;
  // Runs for the question as well as for the error message, which is why two entries are expected
  // below.
  dialogs_.whileOpen = [&](const platform::UserMessage&) {
    resolutionShownWhileOpen.push_back(Control<widgets::RadioGroup>("RgACC")->ItemIndex());
  };
  // Set only now, since the reads in SetUp need a working link.
  box_->Faults().refuseWrites = true;
  dialogs_.yesNoAnswers = {true};
  Load(FileWith(kFileBytes));
  EXPECT_EQ(dialogs_.messages, Error("The configuration was not written to the chip."));
  // The question came with the chip's configuration shown, the file's was
  // shown before the writes, and the message came before the chip was read
  // again.
  EXPECT_EQ(resolutionShownWhileOpen, (std::vector<int>{0, 3}));
  // The file's resolution, entry 3, must not stay in the window after the failure; entry 0 is the
  // chip's own 4096.
  EXPECT_EQ(Control<widgets::RadioGroup>("RgACC")->ItemIndex(), 0);
  EXPECT_EQ(MirrorConfig(), kChipConfig);
  EXPECT_EQ(ChipConfig(), kChipConfig);
}

}  // namespace
}  // namespace orvexa::mainwindow
