#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace orvexa::capture {

// The file a capture is written to. Each write is handed to the operating
// system at once, so what was written survives the program however it ends.
class CaptureFile {
 public:
  // Creates the file, or empties one that exists. An empty text on success,
  // else the reason.
  std::string Open(const std::filesystem::path& path);
  // An empty text on success, else the reason.
  std::string Write(std::string_view bytes);
  std::string Close();

 private:
  std::ofstream out_;
};

}  // namespace orvexa::capture
