/*
 * Reads and writes one key of the settings file, checking a folder before it is written.
 */
#include "chart/RecordFolder.h"

#include <algorithm>

#include "platform/IniSettingsFile.h"

namespace orvexa::chart {

namespace {

// Beside "Last Opened", with the program's other keys that belong to no
// interface box.
constexpr const char* kSection = "Port Options";
constexpr const char* kKey = "Last Record Folder";

// The empty test comes first because front() and back() need a character. The cast to unsigned
// char lets the bytes of non-ASCII UTF-8 pass, which as negative chars would count as control
// characters.
bool KeepsAsItIs(const std::string& text) {
  const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20; };
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  return !text.empty() && std::none_of(text.begin(), text.end(), control) && !blank(text.front()) &&
         !blank(text.back());
}

}  // namespace

std::string LastRecordFolder(const std::filesystem::path& settingsFile) {
  return platform::IniSettingsFile(settingsFile).ReadString(kSection, kKey, "");
}

void RememberRecordFolder(const std::filesystem::path& settingsFile, const std::string& folder) {
  // A folder that is already kept causes no write.
  if (!KeepsAsItIs(folder) || LastRecordFolder(settingsFile) == folder) {
    return;
  }
  static_cast<void>(platform::IniSettingsFile(settingsFile).WriteString(kSection, kKey, folder));
}

}  // namespace orvexa::chart
