/*
 * Checks reading and writing of the ini settings file on real files in a temporary folder. A test
 * puts raw text in place, works on it through IniSettingsFile, and compares either the values read
 * back or the whole text on disk. Reads give the caller's fallback when nothing is found, and
 * writes return an empty string on success or an error text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "IniSettingsFile.h"

namespace orvexa {
namespace {

namespace fs = std::filesystem;

class SettingsFileTest : public ::testing::Test {
 protected:
  // The running test's name goes into the folder name, so tests of this class do not share files.
  // Removing the folder first clears what an interrupted run may have left.
  SettingsFileTest()
      : folder_(fs::temp_directory_path() /
                ("orvexa-ini-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))),
        file_(folder_ / "orvexa-interface.ini") {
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
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // settings are read.
  void Write(const std::string& text) const { std::ofstream(file_, std::ios::binary) << text; }

  // Must stay declared before file_, whose initializer uses it.
  fs::path folder_;
  fs::path file_;
};

TEST_F(SettingsFileTest, MissingFileSectionOrKeyGiveTheFallback) {
  // Made before the file exists, yet the later reads must cope with the file written in between.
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
  // Sections after the first come out with two blank lines ahead of them, where the input had one.
  // Two writes in a row do not pile up more.
  EXPECT_EQ(Text(),
            "[B]\nz=1\na=2\n\n\n[Port Options]\nLast Opened=NEW\nKeep=yes\n\n\n"
            "[ORX1]\nSettingsTop=10\nDisplay=tacho\n");
  EXPECT_EQ(settings.ReadString("ORX1", "Display", ""), "tacho");
}

TEST_F(SettingsFileTest, ASettingsPathThatIsAFolderIsReportedAndLeftAlone) {
  fs::create_directory(file_);
  const IniSettingsFile settings(file_);
  EXPECT_EQ(settings.ReadString("Port Options", "Last Opened", "x"), "x");
  // Any non-empty result counts as the report; the wording is left open.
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

}  // namespace
}  // namespace orvexa
