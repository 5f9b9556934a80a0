#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orvexa {

// Replaces the file's whole content, or leaves the file as it was: the bytes
// go to a temporary file in the same folder, which is then renamed over the
// target, so a failure or a crash never leaves a partly written file.
// Returns an empty text on success, else the file system's error text.
std::string WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace orvexa
