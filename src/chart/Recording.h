#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "chart/RecordedFile.h"
#include "chart/RecordingWriter.h"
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
  RecordingWriter& Writer() { return writer_; }
  const RecordingWriter& Writer() const { return writer_; }

  void Stop() override { writer_.Close(); }
  std::optional<std::string> Failure() const override { return writer_.Failure(); }
  bool WritingEnded() const override { return writer_.WritingEnded(); }
  bool Closed() const override { return writer_.Closed(); }
  void WaitUntilWritten() override { writer_.WaitUntilWritten(); }
  void WaitUntilClosed() override { writer_.WaitUntilClosed(); }
  bool WaitUntilClosedFor(platform::Clock& clock, std::uint32_t limitMs) override {
    return writer_.WaitUntilClosedFor(clock, limitMs);
  }
  void Abandon() override { writer_.Abandon(); }
  std::uint64_t RowsTaken() const override { return writer_.RowsTaken(); }
  std::uint64_t RowsWritten() const override { return writer_.RowsWritten(); }
  std::string FailureMessage(const std::string& named) const override;
  std::string Holds() const override;

 private:
  Recording(const std::filesystem::path& path, std::uint32_t startTick, RecordingFile file,
            std::size_t queueLimitBytes);

  std::uint32_t startTick_;
  RecordingWriter writer_;
};

}  // namespace orvexa::chart
