#pragma once

#include <filesystem>

namespace orvexa::platform {

// The running executable's full path, whatever the working directory.
std::filesystem::path ExecutablePath(const char* argv0);

}  // namespace orvexa::platform
