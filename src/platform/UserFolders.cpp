#include "platform/UserFolders.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>
#include <wchar.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace orvexa::platform {

namespace fs = std::filesystem;

namespace {

// The path's names from its root on, without the empty name a trailing
// separator leaves.
std::vector<fs::path> Names(const fs::path& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) {
    absolute = path;
  }
  std::vector<fs::path> names;
  for (const fs::path& name : absolute.lexically_normal()) {
    if (!name.empty()) {
      names.push_back(name);
    }
  }
  return names;
}

bool SameName(const fs::path& a, const fs::path& b) {
#ifdef _WIN32
  // Windows file names match in any letter case.
  return ::_wcsicmp(a.c_str(), b.c_str()) == 0;
#else
  return a == b;
#endif
}

// Whether `path` is `root` or lies somewhere below it.
bool IsWithin(const fs::path& path, const fs::path& root) {
  const std::vector<fs::path> names = Names(path);
  const std::vector<fs::path> rootNames = Names(root);
  if (rootNames.empty() || names.size() < rootNames.size()) {
    return false;
  }
  for (std::size_t i = 0; i < rootNames.size(); ++i) {
    if (!SameName(names[i], rootNames[i])) {
      return false;
    }
  }
  return true;
}

#ifdef _WIN32

std::optional<fs::path> EnvironmentFolder(const wchar_t* name) {
  const wchar_t* value = ::_wgetenv(name);
  if (value == nullptr || *value == L'\0' || !fs::path(value).is_absolute()) {
    return std::nullopt;
  }
  return fs::path(value);
}

std::optional<fs::path> ShellFolder(int id) {
  wchar_t folder[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, folder)) ||
      folder[0] == L'\0') {
    return std::nullopt;
  }
  return fs::path(folder);
}

#else

std::optional<fs::path> HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && fs::path(home).is_absolute()) {
    return fs::path(home);
  }
  const passwd* user = ::getpwuid(::getuid());
  if (user != nullptr && user->pw_dir != nullptr && fs::path(user->pw_dir).is_absolute()) {
    return fs::path(user->pw_dir);
  }
  return std::nullopt;
}

#endif

}  // namespace

#ifdef _WIN32

std::optional<fs::path> UserConfigFolder() {
  if (auto folder = EnvironmentFolder(L"APPDATA")) {
    return folder;
  }
  return ShellFolder(CSIDL_APPDATA);
}

bool IsSystemProgramFolder(const fs::path& folder) {
  // A 32-bit program is told the 32-bit folder as Program Files; the
  // 64-bit one it finds only in ProgramW6432.
  const std::optional<fs::path> roots[] = {ShellFolder(CSIDL_PROGRAM_FILES),
                                           ShellFolder(CSIDL_PROGRAM_FILESX86),
                                           EnvironmentFolder(L"ProgramW6432")};
  for (const auto& root : roots) {
    if (root && IsWithin(folder, *root)) {
      return true;
    }
  }
  return false;
}

bool IsWritableFolder(const fs::path& folder) {
  // Access rules on Windows are more than the read-only attribute that the
  // C library looks at, so a file is made there and is gone when closed.
  const fs::path probe = folder / (L".orvexa-probe-" + std::to_wstring(::GetCurrentProcessId()));
  const HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  ::CloseHandle(file);
  return true;
}

#else

std::optional<fs::path> UserConfigFolder() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  if (configHome != nullptr && fs::path(configHome).is_absolute()) {
    return fs::path(configHome);
  }
  if (auto home = HomeFolder()) {
    return *home / ".config";
  }
  return std::nullopt;
}

bool IsSystemProgramFolder(const fs::path& folder) {
  for (const char* root : {"/usr", "/opt", "/bin", "/sbin"}) {
    if (IsWithin(folder, root)) {
      return true;
    }
  }
  return false;
}

bool IsWritableFolder(const fs::path& folder) {
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

#endif

}  // namespace orvexa::platform
