// Where the settings file is: beside the program, or in the user's
// configuration folder when the program lies where the user may not keep it.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/SettingsLocation.h"

namespace orvexa::platform {
namespace {

namespace fs = std::filesystem;

TEST(SettingsLocationTest, TheFileIsBesideTheProgramOrInTheUsersFolder) {
  struct Case {
    const char* what;
    fs::path executable;
    bool besideUsable;
    std::optional<fs::path> userFolder;
    SettingsLocation expected;
  };
  const fs::path program = fs::path("/opt") / "orvexa" / "orvexa-interface";
  const fs::path beside = fs::path("/opt") / "orvexa" / "orvexa-interface.ini";
  const fs::path user = fs::path("/home") / "ana" / ".config";
  // With an unusable program folder the user's folder takes over: the path beside the program
  // moves to readUntilWritten and makesFolder turns true. With no user folder either, the answer
  // is still the path beside the program, and the other two fields stay empty and false. In the
  // last case the file is named after the executable, orvexa-interface-demo.exe giving
  // orvexa-interface-demo.ini, while its folder stays orvexa-interface.
  const Case cases[] = {
      {"a usable folder", program, true, user, {beside, {}, false}},
      {"an unusable folder",
       program,
       false,
       user,
       {user / "orvexa-interface" / "orvexa-interface.ini", beside, true}},
      {"no user folder either", program, false, std::nullopt, {beside, {}, false}},
      {"the demo, a Windows program",
       fs::path("C:/Programs") / "orvexa-interface-demo.exe",
       false,
       user,
       {user / "orvexa-interface" / "orvexa-interface-demo.ini",
        fs::path("C:/Programs") / "orvexa-interface-demo.ini", true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Usability and the user's folder are passed in as plain values, so the paths above need not
    // exist.
    const SettingsLocation location =
        ChooseSettingsLocation(c.executable, c.besideUsable, c.userFolder);
    EXPECT_EQ(location.file, c.expected.file);
    EXPECT_EQ(location.readUntilWritten, c.expected.readUntilWritten);
    EXPECT_EQ(location.makesFolder, c.expected.makesFolder);
  }
}

}  // namespace
}  // namespace orvexa::platform
