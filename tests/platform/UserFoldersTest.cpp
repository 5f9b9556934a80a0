/*
 * Checks where the user's configuration folder is found, which places count as system program
 * folders, and whether this process can create files in a folder. The first two have separate
 * tests for Windows and for other systems, since the variables and places differ; the writable
 * check is shared. The configuration tests change the environment between calls, so
 * UserConfigFolder has to look at it on each call and not keep an earlier answer.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <optional>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "ScopedVariable.h"
#include "TestFolderName.h"
#include "platform/PathText.h"
#include "platform/UserFolders.h"

namespace orvexa::platform {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32

TEST(UserFoldersTest, TheConfigFolderIsTheRoamingApplicationDataFolder) {
  const fs::path roaming = fs::temp_directory_path() / fs::path(u8"Čas 日本") / "Roaming";
  {
    const testing::ScopedVariable appData("APPDATA", roaming);
    EXPECT_EQ(UserConfigFolder(), roaming);
  }
  // Without the variable the shell still knows the folder.
  const testing::ScopedVariable appData("APPDATA", std::nullopt);
  const std::optional<fs::path> folder = UserConfigFolder();
  ASSERT_TRUE(folder.has_value());
  EXPECT_TRUE(folder->is_absolute());
}

TEST(UserFoldersTest, ProgramFilesAndWhatLiesBelowAreSystemFolders) {
  const char* programFiles = std::getenv("ProgramFiles");
  ASSERT_NE(programFiles, nullptr);
  const fs::path root = programFiles;
  EXPECT_TRUE(IsSystemProgramFolder(root));
  EXPECT_TRUE(IsSystemProgramFolder(root / "Orvexa"));
  // Windows paths ignore case, so the same folder spelled in capitals must still be recognised.
  std::wstring upperCase = (root / "Orvexa").wstring();
  for (wchar_t& c : upperCase) {
    c = static_cast<wchar_t>(std::towupper(c));
  }
  EXPECT_TRUE(IsSystemProgramFolder(upperCase));
  // This path begins with the same text as the root but is a sibling of it, so a plain prefix
  // comparison would wrongly accept it.
  EXPECT_FALSE(IsSystemProgramFolder(root.string() + " Extra"));
  EXPECT_FALSE(IsSystemProgramFolder(fs::temp_directory_path() / "Orvexa"));
}

#else

TEST(UserFoldersTest, TheConfigFolderFollowsTheXdgRules) {
  struct Case {
    std::optional<fs::path> configHome;
    std::optional<fs::path> home;
    std::optional<fs::path> expected;  // nothing: the user database's home
  };
  const Case cases[] = {
      {"/data/Čas/config", "/home/ana", "/data/Čas/config"},
      {std::nullopt, "/home/ana", "/home/ana/.config"},
      {"", "/home/ana", "/home/ana/.config"},
      // A relative folder is ignored, as the rules say.
      {"config", "/home/ana", "/home/ana/.config"},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configHome ? PathText(*c.configHome) : "unset");
    const testing::ScopedVariable configHome("XDG_CONFIG_HOME", c.configHome);
    const testing::ScopedVariable home("HOME", c.home);
    const std::optional<fs::path> folder = UserConfigFolder();
    ASSERT_TRUE(folder.has_value());
    if (c.expected) {
      EXPECT_EQ(*folder, *c.expected);
    } else {
      // The account's real home differs between machines, so only the form of the path is checked
      // here.
      EXPECT_TRUE(folder->is_absolute());
      EXPECT_EQ(folder->filename(), ".config");
    }
  }
}

TEST(UserFoldersTest, SystemFoldersAreTheInstalledProgramsPlaces) {
  struct Case {
    const char* folder;
    bool system;
  };
  // Whole path components count, so /usr2/bin does not match /usr, and a usr further down, as in
  // /home/ana/usr, does not either. Dots are resolved first: /usr/../home/ana is /home/ana and
  // therefore no system folder.
  const Case cases[] = {
      {"/usr/bin", true},          {"/usr/local/bin", true}, {"/usr", true},
      {"/opt/orvexa/bin", true},   {"/bin", true},           {"/usr/", true},
      {"/usr2/bin", false},        {"/home/ana/bin", false}, {"/tmp/build/bin", false},
      {"/usr/../home/ana", false}, {"/home/ana/usr", false}, {"/", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSystemProgramFolder(c.folder), c.system) << c.folder;
  }
}

#endif

TEST(UserFoldersTest, AWritableFolderIsOneThisProcessMayCreateFilesIn) {
  const fs::path folder = fs::temp_directory_path() / testing::TestFolderName();
  // Clears what an earlier run may have left, so that the first check meets a missing folder,
  // which must give false.
  fs::remove_all(folder);
  EXPECT_FALSE(IsWritableFolder(folder));
  fs::create_directories(folder);
  EXPECT_TRUE(IsWritableFolder(folder));
  // The check leaves nothing behind.
  EXPECT_TRUE(fs::is_empty(folder));
#ifndef _WIN32
  // Root may write whatever the permission bits say, so the refusal can only be seen as another
  // user.
  if (::geteuid() != 0) {
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_FALSE(IsWritableFolder(folder));
    // Given back before the clean-up, since deleting anything inside the folder needs this
    // permission.
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
  }
#endif
  fs::remove_all(folder);
}

}  // namespace
}  // namespace orvexa::platform
