#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "chart/RecordingWriter.h"
#include "chip/ReadoutRecord.h"

namespace orvexa::chart {

// One recording: every readout from its start to its end as a row of a CSV
// file, handed to the disk as it comes. Nothing of it is kept in memory.
class Recording {
 public:
  // Creates the file and writes the header, or gives the reason it cannot.
  // `startTick` is the program's tick count at the start; the rows' time_ms
  // counts from it.
  static std::unique_ptr<Recording> Start(
      const std::filesystem::path& path, std::uint32_t startTick, std::string* failure,
      std::size_t queueLimitBytes = RecordingWriter::kQueueLimitBytes);

  // One readout taken at the tick count `record.timeMs`, at wall-clock time
  // `wallMs`.
  void Add(const chip::ReadoutRecord& record, std::int64_t wallMs);

  const std::filesystem::path& Path() const { return path_; }
  std::uint32_t StartTick() const { return startTick_; }
  std::uint64_t Rows() const { return rows_; }
  std::optional<std::string> Failure() const { return writer_.Failure(); }

  // Ends the recording; the rest is written and the file closed without
  // waiting here.
  void Stop() { writer_.Close(); }
  bool Closed() const { return writer_.Closed(); }
  void WaitUntilWritten() { writer_.WaitUntilWritten(); }
  void WaitUntilClosed() { writer_.WaitUntilClosed(); }

 private:
  Recording(std::filesystem::path path, std::uint32_t startTick, RecordingFile file,
            std::size_t queueLimitBytes);

  std::filesystem::path path_;
  std::uint32_t startTick_;
  std::uint64_t rows_ = 0;
  RecordingWriter writer_;
};

}  // namespace orvexa::chart
