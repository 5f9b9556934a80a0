// The configuration file's format and checks, and writing a loaded
// configuration to the virtual box's chip.
#include <fstream>

#include "ChipFixture.h"
#include "chip/ConfigurationFile.h"
#include "platform/AtomicFile.h"
#include "platform/PathText.h"

namespace orvexa::chip {
namespace {

using testing::ChipFixture;
using Wire = std::vector<std::string>;
using Words = std::vector<std::uint16_t>;

// Follows a configuration from register values to file bytes and back, and from a loaded file to
// the chip. EncodeConfiguration and DecodeConfiguration handle the bytes, and
// ReadConfigurationFile adds the file access and the error texts. PutConfiguration then places the
// words in RegMirror, from where WriteConfiguration sends them, so it has to be called before the
// write. The tests read the outcome from the commands sent and from the registers of the virtual
// chip.
class ConfigurationFileTest : public ChipFixture {
 protected:
  // The name is the same on each call, so a second call replaces the first file. A test has to
  // read one file before it makes the next.
  std::filesystem::path FileWith(const std::string& bytes) {
    const std::filesystem::path path = folder_ / "settings.orx";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

TEST_F(ConfigurationFileTest, WordsAreStoredLowByteFirstInRegisterOrder) {
  // Register 47 lies just before the stored range and 55 at its end. An offset wrong by one would
  // bring 0xEEEE into the bytes or lose 0x0F0E.
  state_.RegMirror[47] = 0xEEEE;
  state_.RegMirror[55] = 0x0F0E;
  state_.RegMirror[48] = 0x1234;
  state_.RegMirror[51] = 0xABCD;
  const std::string bytes = EncodeConfiguration(state_.RegMirror);
  // Register 51 starts at byte (51 - 48) * 2 = 6, and 0xABCD is stored there as CD AB. The
  // explicit length keeps the zero bytes in the expected string.
  EXPECT_EQ(bytes, std::string("\x34\x12\0\0\0\0\xCD\xAB\0\0\0\0\0\0\x0E\x0F", 16));
  EXPECT_EQ(DecodeConfiguration(bytes).words, (Words{0x1234, 0, 0, 0xABCD, 0, 0, 0, 0x0F0E}));
}

TEST_F(ConfigurationFileTest, AFileSuppliesItsWholeWordsUpToEight) {
  const std::string sixteen("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10", 16);
  const Words all{0x0201, 0x0403, 0x0605, 0x0807, 0x0A09, 0x0C0B, 0x0E0D, 0x100F};
  struct Case {
    std::string bytes;
    bool wholeWords;
    Words words;
  };
  // An odd length matters only below sixteen bytes, and then no word is supplied at all: fifteen
  // bytes give an empty list, not seven words. An empty file counts as whole and supplies nothing.
  const Case cases[] = {
      {sixteen, true, all},
      {sixteen.substr(0, 4), true, {0x0201, 0x0403}},
      {"", true, {}},
      {sixteen + "\x11\x12", true, all},
      {sixteen + "\x11", true, all},  // a longer file counts by its first 16 bytes
      {sixteen.substr(0, 15), false, {}},
      {sixteen.substr(0, 1), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    const DecodedConfiguration decoded = DecodeConfiguration(c.bytes);
    EXPECT_EQ(decoded.wholeWords, c.wholeWords);
    EXPECT_EQ(decoded.words, c.words);
  }
}

TEST_F(ConfigurationFileTest, ReadingChecksTheWholeFileAndNamesIt) {
  const ConfigurationFileContent good = ReadConfigurationFile(FileWith(std::string("\x05\x00", 2)));
  EXPECT_EQ(good.error, "");
  EXPECT_EQ(good.words, Words{0x0005});

  const std::filesystem::path odd = FileWith(std::string("\x05\x00\x07", 3));
  const ConfigurationFileContent oddContent = ReadConfigurationFile(odd);
  EXPECT_TRUE(oddContent.words.empty());
  EXPECT_EQ(
      oddContent.error,
      odd.string() + ": the length is odd, and a configuration file holds whole 16-bit words.");

  EXPECT_EQ(ReadConfigurationFile(folder_ / "missing.orx").error,
            (folder_ / "missing.orx").string() + ": No such file or directory");
  EXPECT_EQ(ReadConfigurationFile(folder_).error, folder_.string() + ": Is a directory");
}

// The way of a file the dialogs name in UTF-8: saved, listed and loaded back
// under exactly that name, in folders named outside ASCII too.
TEST_F(ConfigurationFileTest, FilesNamedOutsideAsciiAreSavedAndLoadedBack) {
  // The plain name has to come first. Its folder is "saved" itself, where the later names create
  // subfolders that would upset the count of one entry below.
  for (const std::string name : {"café.orx", "Program Čas/日本.orx", "日本/Čas/settings.orx"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path path = folder_ / "saved" / platform::PathFromText(name);
    std::filesystem::create_directories(path.parent_path());
    state_.RegMirror[48] = 0x1234;
    // The length of the name marks each file: in UTF-8 the three names take 9, 23 and 24 bytes, so
    // loading the wrong file would show in the last word.
    state_.RegMirror[55] = static_cast<std::uint16_t>(name.size());
    ASSERT_EQ(platform::WriteFileAtomically(path, EncodeConfiguration(state_.RegMirror)), "");
    EXPECT_EQ(std::filesystem::file_size(path), kConfigurationFileBytes);
    // One entry in the folder means that the atomic write left no temporary file beside the
    // finished one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
    const ConfigurationFileContent loaded = ReadConfigurationFile(path);
    EXPECT_EQ(loaded.error, "");
    EXPECT_EQ(loaded.words,
              (Words{0x1234, 0, 0, 0, 0, 0, 0, static_cast<std::uint16_t>(name.size())}));
  }
  const std::filesystem::path missing = folder_ / platform::PathFromText("Čas/missing é.orx");
  // rfind with position 0 tests for a prefix. Only the path is pinned, in the same UTF-8 form as
  // it was given, and the reason after it is left open.
  EXPECT_EQ(ReadConfigurationFile(missing).error.rfind(platform::PathText(missing) + ": ", 0), 0u);
}

TEST_F(ConfigurationFileTest, AnAddressAnotherChipAnswersAtIsTaken) {
  // The chip in use at 5, another at 9 (bits 7 to 15 of register 48 are no
  // part of the address).
  state_.ChipAddress = 5;
  state_.FoundAddresses = {5, 9};
  struct Case {
    Words words;
    std::optional<std::uint8_t> taken;
  };
  // Register 48 is cut to its low seven bits before the comparison: 0x0089 gives 9, which was
  // found and is not the chip in use, while 0x0085 gives 5, the chip itself.
  const Case cases[] = {
      {{0x0089}, 9},             // address 9, another chip's
      {{0x0085}, std::nullopt},  // its own
      {{0x0003}, std::nullopt},  // a free one
      {{}, std::nullopt},        // register 48 not supplied
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.empty() ? -1 : c.words.front());
    ConfigurationFileContent content;
    content.words = c.words;
    EXPECT_EQ(AddressTakenOnBus(state_, content), c.taken);
  }
}

TEST_F(ConfigurationFileTest, PuttingAShortConfigurationKeepsTheLaterRegisters) {
  state_.RegMirror.fill(0x7777);
  // Two words reach registers 48 and 49 only. The mark 0x7777 shows that the rest is neither
  // cleared nor shifted.
  PutConfiguration(state_, {0x0001, 0x0002});
  EXPECT_EQ(state_.RegMirror[48], 0x0001);
  EXPECT_EQ(state_.RegMirror[49], 0x0002);
  EXPECT_EQ(state_.RegMirror[50], 0x7777);
  EXPECT_EQ(state_.RegMirror[55], 0x7777);
}

TEST_F(ConfigurationFileTest, WritingSendsRegisters48To55ThenReadsTwoOutputs) {
  const Words config{0x0005, 0x1234, 0x0BCD, 0x0142, 0x1111, 0x2222, 0x3333, 0x4444};
  PutConfiguration(state_, config);
  EXPECT_TRUE(WriteConfiguration(link_));
  // The registers go out one by one in rising order, with register 48 first because it holds the
  // address the following commands must use. The two reads come after the last write.
  EXPECT_EQ(Sent(), (Wire{"W48=0005", "W49=1234", "W50=0BCD", "W51=0142", "W52=1111", "W53=2222",
                          "W54=3333", "W55=4444", "R32", "R33"}));
  // The log shows what was sent, and this shows that the chip took it.
  for (std::size_t k = 0; k < 8; ++k) {
    EXPECT_EQ(chip_->StoredRegister(48 + k), config[k]);
  }
}

TEST_F(ConfigurationFileTest, WritingStopsAtTheFirstRefusal) {
  PutConfiguration(state_, {0x0005, 0x1234, 0x0BCD});
  box_->Faults().refuseWrites = true;
  EXPECT_FALSE(WriteConfiguration(link_));
  // The refused write itself is logged, but nothing follows it: no retry, no register 49 and no
  // reading of the outputs.
  EXPECT_EQ(Sent(), (Wire{"W48=0005"}));
  EXPECT_EQ(chip_->StoredRegister(49), 0x0000);
}

TEST_F(ConfigurationFileTest, AnotherAddressMovesTheChipAndTheRestFollowsIt) {
  const Words config{0x0009, 0x1234, 0x0BCD, 0x0142, 0x1111, 0x2222, 0x3333, 0x4444};
  PutConfiguration(state_, config);
  EXPECT_TRUE(WriteConfiguration(link_));
  EXPECT_EQ(state_.ChipAddress, 9);
  EXPECT_EQ(chip_->Address(), 9);
  const auto& log = box_->CommandLog();
  // Eight writes and two reads. The length is asserted because the entries are indexed below.
  ASSERT_EQ(log.size(), 10u);
  // The second request byte is the address times two, plus one for a read. Register 48 still goes
  // to the old address, because the chip moves only once it has taken the new one.
  EXPECT_EQ(log[0].request[1], kAddress * 2);  // register 48 at the old address
  // From here on the chip answers at 9, so these requests carry 18. Sent to the old address, they
  // would not reach it.
  for (std::size_t i = 1; i < 8; ++i) {
    EXPECT_EQ(log[i].request[1], 9 * 2) << i;
  }
  EXPECT_EQ(log[8].request[1], 9 * 2 + 1);  // the outputs read there too
  for (std::size_t k = 0; k < 8; ++k) {
    EXPECT_EQ(chip_->StoredRegister(48 + k), config[k]);
  }
}

}  // namespace
}  // namespace orvexa::chip
