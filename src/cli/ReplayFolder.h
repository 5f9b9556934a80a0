#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/SettingsLocation.h"

namespace orvexa::cli {

// A folder of a replay's own in the temporary folder, removed with it. It
// holds the settings file the replayed run reads and writes, so that the
// run picks the box the capture picked and leaves the user's own settings
// file alone, and the files a command replayed from a capture writes (its
// audit log, a configuration or curve file), which belong to the captured
// run, not to the replay.
class ReplayFolder {
 public:
  // Nothing, with the reason in `error`, when no folder can be made.
  static std::unique_ptr<ReplayFolder> Make(std::string& error);
  ~ReplayFolder();
  ReplayFolder(const ReplayFolder&) = delete;
  ReplayFolder& operator=(const ReplayFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The settings file, with `serial` as the box used last: give it the box
  // the captured run asked to open first, and the replayed run asks for
  // that box first too (the program asks first for the box used last when
  // it is listed, else for the first box listed).
  platform::SettingsLocation Settings(const std::string& serial) const;

 private:
  explicit ReplayFolder(std::filesystem::path path) : path_(std::move(path)) {}

  std::filesystem::path path_;
};

}  // namespace orvexa::cli
