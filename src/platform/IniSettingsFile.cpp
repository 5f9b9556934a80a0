#include "platform/IniSettingsFile.h"

#include <SimpleIni.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/PathText.h"

namespace orvexa::platform {

namespace {

enum class LoadResult { Loaded, Missing, Unreadable };

// Missing is not an error: the first write creates the file.
LoadResult Load(const std::filesystem::path& path, CSimpleIniA& ini, std::string* reason) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    return LoadResult::Missing;
  }
  if (error || status.type() != std::filesystem::file_type::regular) {
    *reason = PathText(path) + ": not a readable file";
    return LoadResult::Unreadable;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *reason = PathText(path) + ": cannot be opened for reading";
    return LoadResult::Unreadable;
  }
  const std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    *reason = PathText(path) + ": cannot be read";
    return LoadResult::Unreadable;
  }
  // The settings library reads up to the first zero byte only: the rest of
  // such a file would be invisible, and lost to the next write.
  if (data.find('\0') != std::string::npos) {
    *reason = PathText(path) + ": holds a zero byte, so it cannot be read as a settings file";
    return LoadResult::Unreadable;
  }
  if (ini.LoadData(data.data(), data.size()) < 0) {
    *reason = PathText(path) + ": cannot be read as a settings file";
    return LoadResult::Unreadable;
  }
  return LoadResult::Loaded;
}

// The file at `path`, or while it is missing the one at `readUntilWritten`.
LoadResult LoadCurrent(const std::filesystem::path& path,
                       const std::filesystem::path& readUntilWritten, CSimpleIniA& ini,
                       std::string* reason) {
  const LoadResult result = Load(path, ini, reason);
  if (result != LoadResult::Missing || readUntilWritten.empty()) {
    return result;
  }
  std::string ignored;
  if (Load(readUntilWritten, ini, &ignored) != LoadResult::Loaded) {
    // What a failed load left behind is no starting point either.
    ini.Reset();
  }
  return LoadResult::Missing;
}

void Configure(CSimpleIniA& ini) {
  ini.SetUnicode(true);
  ini.SetMultiKey(false);
  ini.SetSpaces(false);
}

bool HasZeroByte(const std::string& text) {
  return text.find('\0') != std::string::npos;
}

// Whether `stored`, the text about to be written, reads back as exactly the
// sections, keys and values of `intended`. A name or value the format cannot
// hold (a line break, a section name with "]", a key with "=", blanks that
// reading trims) would otherwise come back changed or spill into other keys.
bool ReadsBackAs(const std::string& stored, const CSimpleIniA& intended) {
  CSimpleIniA reread;
  Configure(reread);
  if (reread.LoadData(stored.data(), stored.size()) < 0) {
    return false;
  }
  CSimpleIniA::TNamesDepend sections;
  intended.GetAllSections(sections);
  CSimpleIniA::TNamesDepend rereadSections;
  reread.GetAllSections(rereadSections);
  if (sections.size() != rereadSections.size()) {
    return false;
  }
  for (const auto& section : sections) {
    CSimpleIniA::TNamesDepend keys;
    intended.GetAllKeys(section.pItem, keys);
    if (reread.GetSectionSize(section.pItem) != static_cast<int>(keys.size())) {
      return false;
    }
    for (const auto& key : keys) {
      const char* value = intended.GetValue(section.pItem, key.pItem);
      const char* rereadValue = reread.GetValue(section.pItem, key.pItem);
      if (value == nullptr || rereadValue == nullptr || std::strcmp(value, rereadValue) != 0) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

IniSettingsFile::IniSettingsFile(std::filesystem::path path) : path_(std::move(path)) {}

IniSettingsFile::IniSettingsFile(SettingsLocation location)
    : path_(std::move(location.file)),
      readUntilWritten_(std::move(location.readUntilWritten)),
      makesFolder_(location.makesFolder) {}

std::string IniSettingsFile::ReadString(const std::string& section, const std::string& key,
                                        const std::string& fallback) const {
  CSimpleIniA ini;
  Configure(ini);
  std::string reason;
  if (LoadCurrent(path_, readUntilWritten_, ini, &reason) == LoadResult::Unreadable) {
    return fallback;
  }
  return ini.GetValue(section.c_str(), key.c_str(), fallback.c_str());
}

std::string IniSettingsFile::WriteStrings(const std::string& section,
                                          const KeyValues& values) const {
  CSimpleIniA ini;
  Configure(ini);
  std::string reason;
  // A file that exists but cannot be read is left alone rather than replaced
  // by one holding only the new keys.
  if (LoadCurrent(path_, readUntilWritten_, ini, &reason) == LoadResult::Unreadable) {
    return reason;
  }
  for (const auto& [key, value] : values) {
    // The library takes zero-terminated texts: one with a zero byte would be
    // cut short.
    if (HasZeroByte(section) || HasZeroByte(key) || HasZeroByte(value)) {
      return PathText(path_) + ": a text with a zero byte cannot be stored in a settings file";
    }
    if (ini.SetValue(section.c_str(), key.c_str(), value.c_str()) < 0) {
      return PathText(path_) + ": out of memory";
    }
  }
  std::string text;
  if (ini.Save(text, false) < 0) {
    return PathText(path_) + ": cannot be written";
  }
  if (!ReadsBackAs(text, ini)) {
    return PathText(path_) + ": the section \"" + section +
           "\" or one of its keys or values cannot be stored in a settings file";
  }
  if (makesFolder_ && path_.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(path_.parent_path(), error);
    if (error) {
      return PathText(path_.parent_path()) + ": " + error.message();
    }
  }
  return WriteFileAtomically(path_, text);
}

}  // namespace orvexa::platform
