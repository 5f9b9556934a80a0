#pragma once

#include <filesystem>
#include <string>

// The folder of the last recording, kept in the settings file so that the
// next "Record…" starts there, also in a later run.
namespace orvexa::chart {

// The folder as UTF-8, or empty when none is kept.
std::string LastRecordFolder(const std::filesystem::path& settingsFile);

// Keeps `folder` (UTF-8). A folder the settings file could not give back as
// it is (a line break in its name, blanks at its ends) is not kept; a
// settings file that cannot be written only loses the folder, which is not
// worth a message in the middle of starting a recording.
void RememberRecordFolder(const std::filesystem::path& settingsFile, const std::string& folder);

}  // namespace orvexa::chart
