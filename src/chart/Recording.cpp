#include "chart/Recording.h"

#include <utility>

#include "chart/RecordingCsv.h"

namespace orvexa::chart {

std::unique_ptr<Recording> Recording::Start(const std::filesystem::path& path,
                                            std::uint32_t startTick, std::string* failure,
                                            std::size_t queueLimitBytes) {
  RecordingFile file;
  std::string error = file.Open(path);
  if (!error.empty()) {
    *failure = std::move(error);
    return nullptr;
  }
  std::unique_ptr<Recording> recording(
      new Recording(path, startTick, std::move(file), queueLimitBytes));
  recording->writer_.Push(RecordingHeader());
  return recording;
}

Recording::Recording(std::filesystem::path path, std::uint32_t startTick, RecordingFile file,
                     std::size_t queueLimitBytes)
    : path_(std::move(path)), startTick_(startTick), writer_(std::move(file), queueLimitBytes) {}

void Recording::Add(const chip::ReadoutRecord& record, std::int64_t wallMs) {
  writer_.Push(RecordingRow(record, startTick_, wallMs));
  ++rows_;
}

}  // namespace orvexa::chart
