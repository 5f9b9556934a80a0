#pragma once

#include <filesystem>
#include <string>

namespace orvexa::platform {

// A path as UTF-8 text, the encoding every text the program shows is in,
// whatever the system's narrow encoding is.
std::string PathText(const std::filesystem::path& path);

// The path a UTF-8 text names, such as a file dialog's answer.
std::filesystem::path PathFromText(const std::string& utf8);

}  // namespace orvexa::platform
