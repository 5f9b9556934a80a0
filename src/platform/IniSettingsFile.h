#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/SettingsLocation.h"

namespace orvexa::platform {

// The program's INI settings file. Each call opens the file, does its work
// and closes it again. Writes keep every other section and key as they stand,
// in their order, write "key=value" without blanks and no byte-order mark,
// and replace the file atomically.
//
// Found through a SettingsLocation: as long as the file does not exist, the
// location's `readUntilWritten` (when given and readable) is read in its
// place, and the first write starts from its sections and keys (that file
// itself is never written); that write makes the file's folder when the
// location says so.
class IniSettingsFile {
 public:
  using KeyValues = std::vector<std::pair<std::string, std::string>>;

  explicit IniSettingsFile(std::filesystem::path path);
  explicit IniSettingsFile(SettingsLocation location);

  const std::filesystem::path& Path() const { return path_; }

  // The key's value, or `fallback` when the file, the section or the key is
  // missing or the file cannot be read.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& fallback) const;

  // Sets the keys in this order in one replacement of the file. Returns an
  // empty text on success, else the reason; the file is then unchanged.
  std::string WriteStrings(const std::string& section, const KeyValues& values) const;
  std::string WriteString(const std::string& section, const std::string& key,
                          const std::string& value) const {
    return WriteStrings(section, {{key, value}});
  }

 private:
  std::filesystem::path path_;
  std::filesystem::path readUntilWritten_;
  bool makesFolder_ = false;
};

}  // namespace orvexa::platform
