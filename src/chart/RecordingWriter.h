#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "chart/RecordingFile.h"

namespace orvexa::platform {
class Clock;
}

namespace orvexa::chart {

// Writes a recording's lines from a thread of its own, so that a slow or
// stalled disk never holds up the poll cycle that hands them over. Each
// piece is written as soon as it is queued, and counted as written once the
// operating system took all of it. The queue is bounded: a disk that falls
// that far behind fails the writer, which takes nothing more but still
// writes what it took. A failed write ends the writing: what was queued
// behind it is not written, and the rows written say exactly what the file
// holds.
class RecordingWriter {
 public:
  // About eight minutes of readouts at 20 a second.
  static constexpr std::size_t kQueueLimitBytes = std::size_t{1} << 20;

  explicit RecordingWriter(RecordingFile file, std::size_t queueLimitBytes = kQueueLimitBytes);
  // Writes what is queued and closes the file first, unless the writer was
  // abandoned.
  ~RecordingWriter();
  RecordingWriter(const RecordingWriter&) = delete;
  RecordingWriter& operator=(const RecordingWriter&) = delete;

  // Queues one piece: whole lines, `rows` of which count as rows of the
  // file. False when it is not taken: after a failure, after Close(), or
  // when the queue would pass its limit, which fails the writer.
  bool Push(std::string_view lines, std::uint64_t rows);
  // No more pieces: the thread writes what is queued, closes the file and
  // ends. Returns at once.
  void Close();
  // Gives up on the writing: the thread writes nothing after the piece it
  // may be writing now, closes the file and ends on its own; this object no
  // longer waits for it. For a program that ends while the disk stalls.
  void Abandon();
  // Whether the file was closed after Close().
  bool Closed() const;
  // Whether nothing more will reach the file: it was closed, or a write
  // failed. The rows written are then final.
  bool WritingEnded() const;
  // Waits until every piece queued so far is written or has failed.
  void WaitUntilWritten();
  // Waits until the file is closed after Close().
  void WaitUntilClosed();
  // The same for at most `limitMs` of `clock`; true when it was closed.
  bool WaitUntilClosedFor(platform::Clock& clock, std::uint32_t limitMs);
  // The first failure, or nothing.
  std::optional<std::string> Failure() const;
  // The rows of the pieces taken, and of those written whole.
  std::uint64_t RowsTaken() const;
  std::uint64_t RowsWritten() const;

 private:
  struct Shared;
  static void Run(Shared& shared);

  // What the thread works on: shared with it, so that an abandoned thread
  // keeps it after this object is gone.
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace orvexa::chart
