#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orvexa::chart {

// The file a recording writes, written by the calling thread. Every write
// goes straight to the operating system, with no buffer of the program's
// own in between: what a write reported as done survives the program however
// it ends, and after a failure the file holds exactly the writes that
// succeeded.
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
  // Writes all the bytes. Returns an empty text on success, else the reason;
  // a file that was removed while it was written to fails too, as the rows
  // would go nowhere anyone can read them.
  std::string Write(std::string_view bytes);
  // Returns an empty text when everything written is in the file.
  std::string Close();

 private:
  int descriptor_ = -1;
};

}  // namespace orvexa::chart
