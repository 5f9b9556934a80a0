#pragma once

#include <filesystem>
#include <optional>

namespace orvexa::platform {

// The folder where the user's programs keep their settings: on Windows the
// roaming application data folder; elsewhere $XDG_CONFIG_HOME when it is an
// absolute path, else ~/.config. Nothing when no such folder is known.
std::optional<std::filesystem::path> UserConfigFolder();

// Whether `folder` lies in a place where the system keeps installed
// programs, which are no place for a user's files even when this process may
// write there: Program Files on Windows; /usr (with /usr/local), /opt, /bin
// and /sbin elsewhere.
bool IsSystemProgramFolder(const std::filesystem::path& folder);

// Whether this process may create files in `folder`.
bool IsWritableFolder(const std::filesystem::path& folder);

}  // namespace orvexa::platform
