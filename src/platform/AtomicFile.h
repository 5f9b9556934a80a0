#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orvexa::platform {

// Replaces the file's whole content, or leaves the file as it was: the bytes
// go to a temporary file in the same folder, which is then renamed over the
// target, so a failure or a crash never leaves a partly written file, and a
// failure leaves no temporary file either.
//
// A symbolic link is followed: the file it names is replaced and the link
// stays. A replaced file keeps its permission bits; a new one gets the
// default ones. Returns an empty text on success, else the path in UTF-8 and
// the file system's error text.
std::string WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace orvexa::platform
