/*
 * Asks the operating system for the running program's path, and falls back to argv0 when that
 * fails.
 */
#include "platform/ExecutablePath.h"

#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace orvexa::platform {

std::filesystem::path ExecutablePath(const char* argv0) {
#ifdef _WIN32
  wchar_t path[MAX_PATH] = {};
  if (GetModuleFileNameW(nullptr, path, MAX_PATH) > 0) {
    return path;
  }
#else
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    return self;
  }
#endif
  // A relative argv0 is resolved against the current directory.
  return std::filesystem::absolute(argv0);
}

}  // namespace orvexa::platform
