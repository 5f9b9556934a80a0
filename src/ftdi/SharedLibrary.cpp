/*
 * Wraps the platform's loader: the constructor loads, Symbol looks up and the destructor unloads,
 * after which function pointers taken from the library must not be called.
 */
#include "ftdi/SharedLibrary.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace orvexa::ftdi {

#ifdef _WIN32

SharedLibrary::SharedLibrary(const std::string& name)
    : handle_(reinterpret_cast<void*>(LoadLibraryA(name.c_str()))) {}

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr) {
    FreeLibrary(static_cast<HMODULE>(handle_));
  }
}

void* SharedLibrary::Symbol(const char* name) const {
  if (handle_ == nullptr) {
    return nullptr;
  }
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

#else

// RTLD_NOW makes a library with unresolvable functions fail here, not at a later call; RTLD_LOCAL
// keeps its symbols from libraries loaded afterwards.
SharedLibrary::SharedLibrary(const std::string& name)
    : handle_(dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) {}

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr) {
    dlclose(handle_);
  }
}

void* SharedLibrary::Symbol(const char* name) const {
  if (handle_ == nullptr) {
    return nullptr;
  }
  return dlsym(handle_, name);
}

#endif

}  // namespace orvexa::ftdi
