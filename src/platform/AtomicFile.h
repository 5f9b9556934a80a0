#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orvexa::platform {

// Replaces the file's whole content, or leaves the file as it was: the bytes
// go to a temporary file in the same folder, flushed to the disk, which is
// then renamed over the target, and the folder's new entry is flushed too.
// So a failure, a crash or a power cut never leaves a partly written or
// empty file, and a failure leaves no temporary file either.
//
// A symbolic link is followed: the file it names is replaced and the link
// stays. A replaced file keeps its permission bits; a new one gets the
// default ones. Returns an empty text on success, else the path in UTF-8 and
// the file system's error text.
std::string WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace orvexa::platform
