#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>

#ifdef _WIN32
#include <stdlib.h>
#endif

namespace orvexa::testing {

// Sets an environment variable (or removes it, for nothing) until the end of
// the scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::filesystem::path>& value)
      : name_(name) {
#ifdef _WIN32
    // The wide environment, so that names outside the code page survive.
    if (const wchar_t* old = _wgetenv(std::filesystem::path(name_).c_str())) {
      old_ = std::filesystem::path(old);
    }
#else
    if (const char* old = std::getenv(name_)) {
      old_ = std::filesystem::path(old);
    }
#endif
    Set(value);
  }
  ~ScopedVariable() {
    Set(old_);
  }

 private:
  void Set(const std::optional<std::filesystem::path>& value) {
#ifdef _WIN32
    _wputenv_s(std::filesystem::path(name_).c_str(), value ? value->c_str() : L"");
#else
    if (value) {
      ::setenv(name_, value->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
#endif
  }

  const char* name_;
  std::optional<std::filesystem::path> old_;
};

}  // namespace orvexa::testing
