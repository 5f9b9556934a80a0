/*
 * Opens the file, then turns each readout and note into a CSV row and pushes it to the writer
 * together with the number of rows it counts for. The writer's two row counts later tell how much
 * of the recording reached the file.
 */
#include "chart/Recording.h"

#include <utility>

#include "chart/RecordingCsv.h"

namespace orvexa::chart {

std::unique_ptr<Recording> Recording::Start(const std::filesystem::path& path,
                                            std::uint32_t startTick, std::string* failure,
                                            std::size_t queueLimitBytes) {
  RecordingFile file;
  std::string error = file.Open(path);
  // An empty text means the file is open; `failure` is written only on an error and must then
  // point to a string.
  if (!error.empty()) {
    *failure = std::move(error);
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<Recording> recording(
      new Recording(path, startTick, std::move(file), queueLimitBytes));
  // Pushed before the caller gets the object, so the header precedes every row; it counts as 0
  // rows, while a note counts as 1.
  recording->Writer().Push(RecordingHeader(), 0);
  return recording;
}

Recording::Recording(const std::filesystem::path& path, std::uint32_t startTick, RecordingFile file,
                     std::size_t queueLimitBytes)
    : RecordedFile(path), startTick_(startTick), writer_(std::move(file), queueLimitBytes) {}

void Recording::Add(const chip::ReadoutRecord& record, std::int64_t wallMs) {
  writer_.Push(RecordingRow(record, startTick_, wallMs), 1);
}

void Recording::Note(std::string_view text, std::uint32_t tickMs, std::int64_t wallMs) {
  writer_.Push(RecordingNoteRow(text, tickMs - startTick_, wallMs), 1);
}

std::string Recording::FailureMessage(const std::string& named) const {
  return named + " stopped: " + Failure().value_or("") + ". " + Holds();
}

std::string Recording::Holds() const {
  const std::uint64_t written = RowsWritten();
  const std::uint64_t taken = RowsTaken();
  // Tested first, since 0 written of 0 taken would otherwise read as "all 0 rows".
  if (taken == 0) {
    return "The file holds no rows.";
  }
  if (written == taken) {
    return taken == 1 ? "The file holds the one row recorded."
                      : "The file holds all " + std::to_string(taken) + " rows recorded.";
  }
  return "The file holds " + std::to_string(written) + " of the " + std::to_string(taken) +
         " rows recorded.";
}

}  // namespace orvexa::chart
