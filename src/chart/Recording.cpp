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
  recording->Writer().Push(RecordingHeader(), 0);
  return recording;
}

Recording::Recording(const std::filesystem::path& path, std::uint32_t startTick, RecordingFile file,
                     std::size_t queueLimitBytes)
    : RecordedFile(path, std::move(file), queueLimitBytes), startTick_(startTick) {}

void Recording::Add(const chip::ReadoutRecord& record, std::int64_t wallMs) {
  Writer().Push(RecordingRow(record, startTick_, wallMs), 1);
}

void Recording::Note(std::string_view text, std::uint32_t tickMs, std::int64_t wallMs) {
  Writer().Push(RecordingNoteRow(text, tickMs - startTick_, wallMs), 1);
}

}  // namespace orvexa::chart
