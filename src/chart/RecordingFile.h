#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvexa::chart {

// The file a recording writes, written by the calling thread. Every write
// goes to the operating system at once, so what was written survives the
// program however it ends.
class RecordingFile {
 public:
  RecordingFile() = default;
  RecordingFile(RecordingFile&& other) noexcept;
  RecordingFile& operator=(RecordingFile&& other) noexcept;
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;
  ~RecordingFile();

  // Creates the file, or empties one that exists. Returns an empty text on
  // success, else the reason.
  std::string Open(const std::filesystem::path& path);
  // Writes the bytes. Returns an empty text on success, else the reason; a
  // file that was removed while it was written to fails too, as the rows
  // would go nowhere anyone can read them.
  std::string Write(std::string_view bytes);
  // Returns an empty text when everything written is in the file.
  std::string Close();

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace orvexa::chart
