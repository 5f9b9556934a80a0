#pragma once

#include <filesystem>

namespace orvexa::fuzz {

// A folder of its own for one fuzzing process, removed when the process ends
// normally. Several targets may run side by side.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Removes everything inside the folder.
  void Empty() const;

 private:
  std::filesystem::path path_;
};

}  // namespace orvexa::fuzz
