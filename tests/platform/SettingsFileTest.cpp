/*
 * Runs the ini settings reader and writer against real files in a temporary folder that the
 * fixture makes fresh for each test. A test typically puts raw text in place with Write, acts
 * through an IniSettingsFile on the same path, then checks the values read back or the whole file
 * through Text. A write returns an empty string on success and a non-empty one on failure, so both
 * outcomes are string comparisons.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/IniSettingsFile.h"

namespace orvexa::platform {
namespace {

namespace fs = std::filesystem;

class SettingsFileTest : public ::testing::Test {
 protected:
  SettingsFileTest()
      : folder_(fs::temp_directory_path() /
                ("orvexa-ini-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))),
        file_(folder_ / "orvexa-interface.ini") {
    // A run that was cut short may have left a folder of the same name, so it is cleared before
    // use.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  ~SettingsFileTest() override { fs::remove_all(folder_); }

  // The file's text with Windows line ends read as "\n".
  std::string Text() const {
    std::ifstream in(file_, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::erase(text, '\r');
    return text;
  }
  void Write(const std::string& text) const { std::ofstream(file_, std::ios::binary) << text; }

  // Declared before file_, because members are initialised in declaration order and file_ is built
  // from this path.
  fs::path folder_;
  fs::path file_;
};

TEST_F(SettingsFileTest, MissingFileSectionOrKeyGiveTheFallback) {
  const IniSettingsFile settings(file_);
  EXPECT_EQ(settings.ReadString("Port Options", "Last Opened", "none"), "none");
  Write("[Port Options]\nOther=1\n");
  EXPECT_EQ(settings.ReadString("Port Options", "Last Opened", ""), "");
  EXPECT_EQ(settings.ReadString("ORX1", "Display", "position"), "position");
}

TEST_F(SettingsFileTest, WritesKeepOtherSectionsAndKeysInTheirOrder) {
  Write("[B]\nz=1\na=2\n\n[Port Options]\nLast Opened=OLD\nKeep=yes\n");
  const IniSettingsFile settings(file_);
  ASSERT_EQ(settings.WriteStrings("Port Options", {{"Last Opened", "NEW"}}), "");
  ASSERT_EQ(settings.WriteStrings("ORX1", {{"SettingsTop", "10"}, {"Display", "tacho"}}), "");
  // The text is compared exactly, spacing included: after the two writes, two blank lines stand
  // before each later section, where the input had one. The missing section is added at the end
  // with its keys in the order given.
  EXPECT_EQ(Text(),
            "[B]\nz=1\na=2\n\n\n[Port Options]\nLast Opened=NEW\nKeep=yes\n\n\n"
            "[ORX1]\nSettingsTop=10\nDisplay=tacho\n");
  EXPECT_EQ(settings.ReadString("ORX1", "Display", ""), "tacho");
}

TEST_F(SettingsFileTest, ASettingsPathThatIsAFolderIsReportedAndLeftAlone) {
  fs::create_directory(file_);
  const IniSettingsFile settings(file_);
  EXPECT_EQ(settings.ReadString("Port Options", "Last Opened", "x"), "x");
  EXPECT_NE(settings.WriteString("Port Options", "Last Opened", "A"), "");
  EXPECT_TRUE(fs::is_directory(file_));
}

TEST_F(SettingsFileTest, BinaryGarbageDoesNotStopReadingOrWriting) {
  Write(std::string("\x01\x02garbage line\n[Port Options]\nLast Opened=ORX7\n\xFF\xFE\n", 46));
  const IniSettingsFile settings(file_);
  EXPECT_EQ(settings.ReadString("Port Options", "Last Opened", ""), "ORX7");
  EXPECT_EQ(settings.WriteString("Port Options", "Last Opened", "ORX8"), "");
  EXPECT_EQ(settings.ReadString("Port Options", "Last Opened", ""), "ORX8");
}

// A box's serial number names its section and is the value of "Last
// Opened"; it can hold any bytes. Texts the file cannot hold as they are are
// refused, so they can neither come back changed nor break into other keys.
TEST_F(SettingsFileTest, TextsTheFileCannotHoldAreRefusedAndTheFileKept) {
  const std::string original = "[Port Options]\nLast Opened=ORX7\n\n[ORX7]\nDisplay=tacho\n";
  struct Case {
    std::string section;
    std::string key;
    std::string value;
  };
  // Written raw, the first value would end its line after "X" and start another [ORX7] section
  // holding Display=position, at odds with the tacho stored above.
  const Case cases[] = {
      {"Port Options", "Last Opened", "X\n[ORX7]\nDisplay=position"},
      {"Port Options", "Last Opened", "A\rB"},
      {"Port Options", "Last Opened", std::string("A\0B", 3)},
      {"Port Options", "Last Opened", " ORX8"},
      {"Port Options", "Last Opened", "ORX8 "},
      {"ORX]8", "Display", "tacho"},
      {"ORX\n8", "Display", "tacho"},
      {"ORX8", "Disp=lay", "tacho"},
  };
  const IniSettingsFile settings(file_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section + " / " + c.key + " / " + c.value);
    // Rewritten for each case, so one that did change the file could not affect the next.
    Write(original);
    EXPECT_NE(settings.WriteString(c.section, c.key, c.value), "");
    EXPECT_EQ(Text(), original);
    // One entry means that the settings file is alone in the folder and the refused write left no
    // temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
  }
  // Blanks, brackets and "=" inside a value and blanks inside a name are kept.
  ASSERT_EQ(settings.WriteString("OR X 8", "Display", "a = [b]"), "");
  EXPECT_EQ(settings.ReadString("OR X 8", "Display", ""), "a = [b]");
  EXPECT_EQ(settings.ReadString("ORX7", "Display", ""), "tacho");
}

}  // namespace
}  // namespace orvexa::platform
