/*
 * Gives a replay a scratch folder with a random name and deletes it with everything in it when the
 * object goes. Make is the one way to get an instance, so an instance has a folder that this
 * process created itself. Settings puts the settings file inside that folder, so it is removed
 * along with the rest.
 */
#include "cli/ReplayFolder.h"

#include <cstdio>
#include <random>
#include <system_error>

#include "link/InterfaceLink.h"
#include "platform/IniSettingsFile.h"
#include "platform/PathText.h"

namespace orvexa::cli {

namespace {

constexpr int kNameAttempts = 16;

std::string RandomName() {
  std::random_device random;
  char name[40];
  std::snprintf(name, sizeof name, "orvexa-replay-%08x%08x", random(), random());
  return name;
}

}  // namespace

std::unique_ptr<ReplayFolder> ReplayFolder::Make(std::string& error) {
  std::error_code code;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(code);
  if (code) {
    error = "there is no temporary folder for the replay's settings (" + code.message() + ")";
    return nullptr;
  }
  // A name no one holds: create_directory says whether it made the folder.
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::filesystem::path path = temporary / RandomName();
    if (std::filesystem::create_directory(path, code)) {
      // The constructor is private, so std::make_unique could not call it.
      return std::unique_ptr<ReplayFolder>(new ReplayFolder(std::move(path)));
    }
    // False without an error code means the folder already exists, so another name is drawn; a
    // real error ends the attempts and its message goes into the text below.
    if (code) {
      break;
    }
  }
  error = "no folder for the replay's settings can be made in " + platform::PathText(temporary) +
          (code ? " (" + code.message() + ")" : "");
  return nullptr;
}

ReplayFolder::~ReplayFolder() {
  std::error_code ignored;
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

platform::SettingsLocation ReplayFolder::Settings(const std::string& serial) const {
  platform::SettingsLocation location{path_ / "orvexa-replay.ini", {}, false};
  if (!serial.empty()) {
    platform::IniSettingsFile(location).WriteString(link::InterfaceLink::kPortOptionsSection,
                                                    link::InterfaceLink::kLastOpenedKey, serial);
  }
  return location;
}

}  // namespace orvexa::cli
