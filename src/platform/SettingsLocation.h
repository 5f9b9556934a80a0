#pragma once

#include <filesystem>
#include <optional>

namespace orvexa::platform {

// Where the settings file is: the file the program reads and writes, the
// one it reads instead as long as that file does not exist, and whether the
// first write makes the file's folder.
struct SettingsLocation {
  std::filesystem::path file;
  std::filesystem::path readUntilWritten;  // empty: none
  bool makesFolder = false;
};

// The settings file beside the executable, named after it with the extension
// ".ini".
SettingsLocation SettingsBesideExecutable(const std::filesystem::path& executable);

// The file beside the executable when `besideUsable`; otherwise one of the
// same name in the program's folder within `userConfigFolder`, which reads
// the file beside the executable until it is written itself. Without a user
// folder it stays beside the executable.
SettingsLocation ChooseSettingsLocation(
    const std::filesystem::path& executable, bool besideUsable,
    const std::optional<std::filesystem::path>& userConfigFolder);

// That choice on this computer: beside the executable when its folder is
// writable and no system program folder, else in the user's configuration
// folder.
SettingsLocation LocateSettingsFile(const std::filesystem::path& executable);

}  // namespace orvexa::platform
