// Settings files the program did not write: garbage lines, binary bytes,
// huge numbers, keys without values, and files or folders that cannot be
// written. The box used last is still found, and a file the connection has
// no reason to change keeps every byte.
#include "LinkFixture.h"
#include "platform/IniSettingsFile.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvexa::link {

using testing::LinkFixture;

namespace {

namespace fs = std::filesystem;

class SettingsFileInputTest : public LinkFixture {
 protected:
  // ORX1 is listed first; ORX7 is taken only as the box used last.
  void SetUp() override {
    AddBoxWithChip("ORX1");
    AddBoxWithChip("ORX7");
  }

  std::string SettingsBytes() const {
    std::ifstream in(SettingsPath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::string OpenedSerial() {
    const sim::VirtualBox* box = driver_.BoxOfHandle(state_.FTHandle);
    return box != nullptr ? box->SerialNumber() : "";
  }
};

TEST_F(SettingsFileInputTest, TheBoxUsedLastIsFoundAmongGarbageAndTheFileKeepsEveryByte) {
  const std::string lastOpened = "[Port Options]\nLast Opened=ORX7\n";
  const std::pair<const char*, std::string> files[] = {
      {"garbage lines", "garbage\n=no key\n[[x]]\n]\n[\n;comment\n#x\n" + lastOpened},
      {"binary bytes", std::string("\x01\x02\xFF\xFE\x80\x7F\n", 7) + lastOpened + "\xC3\x28\n"},
      {"huge numbers",
       "[ORX7]\nSettingsTop=999999999999999999999999999999\nDisplayWidth=-1e400\n" + lastOpened},
      {"keys without values", lastOpened + "Other=\nLonely\n[ORX7]\nDisplay\n"},
      {"a line of a mebibyte", std::string(1 << 20, 'A') + "\n" + lastOpened},
      {"byte-order mark and CR LF", "\xEF\xBB\xBF[Port Options]\r\nLast Opened=ORX7\r\n"},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    WriteSettings(bytes);
    ASSERT_TRUE(Connect());
    EXPECT_EQ(OpenedSerial(), "ORX7");
    EXPECT_EQ(SettingsBytes(), bytes);
    link_.CloseInterface();
  }
  EXPECT_TRUE(dialogs_.messages.empty());
}

// With "Last Opened" there but naming nothing, or standing without "=", no
// box counts as used last: the first box is taken and remembered.
TEST_F(SettingsFileInputTest, AKeyWithoutAValueNamesNoBox) {
  for (const char* bytes : {"[Port Options]\nLast Opened=\n", "[Port Options]\nLast Opened\n"}) {
    SCOPED_TRACE(bytes);
    WriteSettings(bytes);
    ASSERT_TRUE(Connect());
    EXPECT_EQ(OpenedSerial(), "ORX1");
    EXPECT_EQ(
        platform::IniSettingsFile(SettingsPath()).ReadString("Port Options", "Last Opened", ""),
        "ORX1");
    link_.CloseInterface();
  }
  EXPECT_TRUE(dialogs_.messages.empty());
}

// A zero byte ends what the settings library reads; what lies behind it
// must not be lost to a rewrite of "Last Opened".
TEST_F(SettingsFileInputTest, AFileWithAZeroByteIsLeftAsItIs) {
  const std::string bytes =
      std::string("[ORX9]\nDisplay=tacho\n") + '\0' + "\n[Port Options]\nLast Opened=ORX7\n";
  WriteSettings(bytes);
  ASSERT_TRUE(Connect());
  EXPECT_EQ(SettingsBytes(), bytes);
  EXPECT_NE(
      platform::IniSettingsFile(SettingsPath()).WriteString("Port Options", "Last Opened", "ORX1"),
      "");
  EXPECT_EQ(SettingsBytes(), bytes);
  EXPECT_TRUE(dialogs_.messages.empty());
}

// A settings file that cannot be written does not stop the connection, and
// nothing is created in its place.
TEST_F(SettingsFileInputTest, AnUnwritableSettingsFileDoesNotStopTheConnection) {
  // A folder where the file should be.
  fs::create_directory(SettingsPath());
  ASSERT_TRUE(Connect());
  EXPECT_EQ(OpenedSerial(), "ORX1");
  EXPECT_EQ(state_.LastOpenedSerial, "ORX1");
  EXPECT_TRUE(fs::is_directory(SettingsPath()));
  EXPECT_TRUE(fs::is_empty(SettingsPath()));
  link_.CloseInterface();

  // The program's folder is gone.
  fs::remove_all(folder_);
  ASSERT_TRUE(Connect());
  EXPECT_EQ(OpenedSerial(), "ORX1");
  EXPECT_FALSE(fs::exists(folder_));
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(SettingsFileInputTest, AReadOnlyFolderKeepsTheFileAsItWas) {
#ifdef _WIN32
  GTEST_SKIP() << "folder permissions are not POSIX modes here";
#else
  if (geteuid() == 0) {
    GTEST_SKIP() << "root may write into any folder";
  }
  const std::string bytes = "[Port Options]\nLast Opened=ORX5\n";
  WriteSettings(bytes);
  ASSERT_EQ(chmod(folder_.c_str(), 0555), 0);
  const bool connected = Connect();
  chmod(folder_.c_str(), 0755);
  ASSERT_TRUE(connected);
  EXPECT_EQ(OpenedSerial(), "ORX1");
  EXPECT_EQ(SettingsBytes(), bytes);
  EXPECT_TRUE(dialogs_.messages.empty());
#endif
}

}  // namespace
}  // namespace orvexa::link
