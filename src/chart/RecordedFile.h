#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "chart/RecordingFile.h"
#include "chart/RecordingWriter.h"

namespace orvexa::chart {

// A file something is recorded to, written by a writer thread: what the
// recording bar follows of every kind of recording.
class RecordedFile {
 public:
  RecordedFile(std::filesystem::path path, RecordingFile file, std::size_t queueLimitBytes);
  virtual ~RecordedFile() = default;
  RecordedFile(const RecordedFile&) = delete;
  RecordedFile& operator=(const RecordedFile&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  RecordingWriter& Writer() { return writer_; }
  const RecordingWriter& Writer() const { return writer_; }

  // Ends the recording: the rest is written and the file closed without
  // waiting here.
  void Stop() { writer_.Close(); }
  std::optional<std::string> Failure() const { return writer_.Failure(); }
  // The rows in the file.
  std::uint64_t RowsWritten() const { return writer_.RowsWritten(); }
  void WaitUntilWritten() { writer_.WaitUntilWritten(); }
  void WaitUntilClosed() { writer_.WaitUntilClosed(); }

 private:
  std::filesystem::path path_;
  RecordingWriter writer_;
};

}  // namespace orvexa::chart
