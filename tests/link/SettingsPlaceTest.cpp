// The link's settings file where it is placed: beside the program, or in the
// user's configuration folder when the program lies where the user may not
// keep it, and folders and files named outside ASCII.
#include "LinkFixture.h"
#include "ScopedVariable.h"
#include "platform/IniSettingsFile.h"
#include "platform/PathText.h"
#include "platform/SettingsLocation.h"

#ifdef _WIN32
#include <cstdlib>
#endif

namespace orvexa::link {

using testing::LinkFixture;
using testing::ScopedVariable;

namespace {

namespace fs = std::filesystem;

fs::path Utf8(const char8_t* name) {
  return fs::path(name);
}

class SettingsPlaceTest : public LinkFixture {
 protected:
  static void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  static std::string Text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::erase(text, '\r');
    return text;
  }

  // The user's folder, named outside ASCII as a user's name may be.
  fs::path UserFolder() const { return folder_ / Utf8(u8"Čas 日本") / "config"; }
};

// The program on this computer: a writable folder of no installation keeps
// the file; an installed program's is in the user's folder.
TEST_F(SettingsPlaceTest, AnInstalledProgramKeepsItsFileInTheUsersFolder) {
  const platform::SettingsLocation built =
      platform::LocateSettingsFile(folder_ / "orvexa-interface");
  EXPECT_EQ(built.file, folder_ / "orvexa-interface.ini");
  EXPECT_TRUE(built.readUntilWritten.empty());

#ifdef _WIN32
  const char* programFiles = std::getenv("ProgramFiles");
  ASSERT_NE(programFiles, nullptr);
  const fs::path installed = fs::path(programFiles) / "Orvexa" / "orvexa-interface.exe";
  const ScopedVariable userFolder("APPDATA", UserFolder());
#else
  const fs::path installed = "/usr/bin/orvexa-interface";
  const ScopedVariable userFolder("XDG_CONFIG_HOME", UserFolder());
#endif
  const platform::SettingsLocation location = platform::LocateSettingsFile(installed);
  EXPECT_EQ(location.file, UserFolder() / "orvexa-interface" / "orvexa-interface.ini");
  EXPECT_EQ(location.readUntilWritten, installed.parent_path() / "orvexa-interface.ini");
}

// A file beside the program is read until the user's own is written; that
// write starts from it and makes the user's folder, and leaves it as it was.
TEST_F(SettingsPlaceTest, TheFileBesideTheProgramIsReadUntilTheUsersOwnIsWritten) {
  const fs::path beside = folder_ / "program" / "orvexa-interface.ini";
  const std::string shipped = "[Port Options]\nLast Opened=ORX7\n\n[ORX7]\nDisplay=tacho\n";
  Write(beside, shipped);
  const platform::SettingsLocation location = platform::ChooseSettingsLocation(
      folder_ / "program" / "orvexa-interface", false, UserFolder());
  AddBoxWithChip("ORX1");
  sim::VirtualBox& used = AddBoxWithChip("ORX7");
  InterfaceLink link(state_, driver_, clock_, dialogs_, location);
  link.ListDevices(false);
  ASSERT_TRUE(link.ConnectInterface());
  EXPECT_EQ(driver_.BoxOfHandle(state_.FTHandle), &used);
  EXPECT_EQ(state_.SettingsFile, location.file);
  EXPECT_FALSE(fs::exists(location.file));

  ASSERT_EQ(link.Settings().WriteString("ORX7", "SettingsTop", "40"), "");
  EXPECT_EQ(Text(location.file),
            "[Port Options]\nLast Opened=ORX7\n\n\n[ORX7]\nDisplay=tacho\nSettingsTop=40\n");
  EXPECT_EQ(Text(beside), shipped);
  // From now on the user's file alone counts.
  Write(beside, "[Port Options]\nLast Opened=ORX1\n");
  EXPECT_EQ(link.Settings().ReadString("Port Options", "Last Opened", ""), "ORX7");
}

TEST_F(SettingsPlaceTest, AFileBesideTheProgramThatCannotBeReadIsPassedOver) {
  const fs::path beside = folder_ / "program" / "orvexa-interface.ini";
  const std::string unreadable("[Port Options]\nLast Opened=ORX7\n\0", 33);
  Write(beside, unreadable);
  const platform::IniSettingsFile settings(platform::ChooseSettingsLocation(
      folder_ / "program" / "orvexa-interface", false, UserFolder()));
  EXPECT_EQ(settings.ReadString("Port Options", "Last Opened", "none"), "none");
  ASSERT_EQ(settings.WriteString("Port Options", "Last Opened", "ORX1"), "");
  EXPECT_EQ(Text(settings.Path()), "[Port Options]\nLast Opened=ORX1\n");
  EXPECT_EQ(Text(beside), unreadable);
}

TEST_F(SettingsPlaceTest, AUsersFolderThatCannotBeMadeIsReportedByName) {
  // A file stands where the user's configuration folder should be.
  Write(folder_ / "config", "");
  const platform::IniSettingsFile settings(
      platform::ChooseSettingsLocation(folder_ / "orvexa-interface", false, folder_ / "config"));
  const std::string error = settings.WriteString("Port Options", "Last Opened", "ORX1");
  EXPECT_NE(error.find(platform::PathText(folder_ / "config")), std::string::npos) << error;
}

// The box used last and the display settings of each box, in a file whose
// folder and name are outside ASCII: the link writes and reads them at the
// path it names, the one the display settings use.
TEST_F(SettingsPlaceTest, FoldersAndFilesNamedOutsideAsciiHoldTheSettings) {
  const fs::path programs[] = {
      folder_ / Utf8(u8"Program Čas") / "orvexa-interface",
      folder_ / Utf8(u8"日本") / Utf8(u8"café"),
  };
  AddBoxWithChip("ORX1");
  for (const fs::path& program : programs) {
    SCOPED_TRACE(platform::PathText(program));
    fs::create_directories(program.parent_path());
    InterfaceLink link(state_, driver_, clock_, dialogs_,
                       platform::SettingsBesideExecutable(program));
    link.ListDevices(false);
    ASSERT_TRUE(link.ConnectInterface());
    fs::path file = program;
    file.replace_extension(".ini");
    EXPECT_EQ(state_.SettingsFile, file);
    EXPECT_EQ(Text(file), "[Port Options]\nLast Opened=ORX1\n");

    const platform::IniSettingsFile display(state_.SettingsFile);
    ASSERT_EQ(display.WriteStrings("ORX1", {{"SettingsTop", "12"}, {"Display", "tacho"}}), "");
    EXPECT_EQ(link.Settings().ReadString("ORX1", "Display", ""), "tacho");
    EXPECT_EQ(link.Settings().ReadString("Port Options", "Last Opened", ""), "ORX1");
    EXPECT_EQ(
        std::distance(fs::directory_iterator(program.parent_path()), fs::directory_iterator()), 1);
    link.CloseInterface();
    state_.FTHandle = 0;
  }
  EXPECT_TRUE(dialogs_.messages.empty());
}

}  // namespace
}  // namespace orvexa::link
