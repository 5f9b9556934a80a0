#include "platform/SettingsLocation.h"

#include "platform/UserFolders.h"

namespace orvexa::platform {

namespace {

// The program's folder in the user's configuration folder; the real program
// and the demo keep their files side by side in it.
constexpr const char* kUserSettingsFolder = "orvexa-interface";

}  // namespace

SettingsLocation SettingsBesideExecutable(const std::filesystem::path& executable) {
  std::filesystem::path file = executable;
  file.replace_extension(".ini");
  return {file, {}, false};
}

SettingsLocation ChooseSettingsLocation(
    const std::filesystem::path& executable, bool besideUsable,
    const std::optional<std::filesystem::path>& userConfigFolder) {
  SettingsLocation beside = SettingsBesideExecutable(executable);
  if (besideUsable || !userConfigFolder) {
    return beside;
  }
  return {*userConfigFolder / kUserSettingsFolder / beside.file.filename(), std::move(beside.file),
          true};
}

SettingsLocation LocateSettingsFile(const std::filesystem::path& executable) {
  const std::filesystem::path folder = executable.parent_path();
  return ChooseSettingsLocation(
      executable, !IsSystemProgramFolder(folder) && IsWritableFolder(folder), UserConfigFolder());
}

}  // namespace orvexa::platform
