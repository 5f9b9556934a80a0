#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "chart/RecordedFile.h"
#include "chip/ReadoutRecord.h"

namespace orvexa::chart {

// One recording of the readouts: every readout from its start to its end as
// a row of a CSV file, handed to the disk as it comes, and a note row
// wherever the readouts stop or something changes under them. Nothing of it
// is kept in memory.
class Recording : public RecordedFile {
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
  // A note row: what happened at the tick count `tickMs`, at wall-clock time
  // `wallMs`.
  void Note(std::string_view text, std::uint32_t tickMs, std::int64_t wallMs);

  std::uint32_t StartTick() const { return startTick_; }

 private:
  Recording(const std::filesystem::path& path, std::uint32_t startTick, RecordingFile file,
            std::size_t queueLimitBytes);

  std::uint32_t startTick_;
};

}  // namespace orvexa::chart
