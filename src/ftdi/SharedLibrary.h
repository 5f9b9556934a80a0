#pragma once

#include <string>

namespace orvexa::ftdi {

// A shared library loaded at run time. A library that is not there is not an
// error: Loaded() is then false and every symbol is missing.
class SharedLibrary {
 public:
  // `name` is a bare file name (the system's library search applies) or a
  // path.
  explicit SharedLibrary(const std::string& name);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool Loaded() const { return handle_ != nullptr; }
  // The address of an exported symbol, or null.
  void* Symbol(const char* name) const;

  // Resolves `name` into the function pointer `function`; false when missing.
  template <typename Function>
  bool Resolve(const char* name, Function& function) const {
    function = reinterpret_cast<Function>(Symbol(name));
    return function != nullptr;
  }

 private:
  void* handle_ = nullptr;
};

}  // namespace orvexa::ftdi
