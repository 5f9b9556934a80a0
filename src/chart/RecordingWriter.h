#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "chart/RecordingFile.h"

namespace orvexa::chart {

// Writes a recording's bytes from a thread of its own, so that a slow or
// stalled disk never holds up the poll cycle that hands them over. Each
// batch is written as soon as it is queued. The queue is bounded: a disk
// that falls that far behind fails the writer as a failed write does. After
// the first failure nothing more is written.
class RecordingWriter {
 public:
  // About eight minutes of readouts at 20 a second.
  static constexpr std::size_t kQueueLimitBytes = std::size_t{1} << 20;

  explicit RecordingWriter(RecordingFile file, std::size_t queueLimitBytes = kQueueLimitBytes);
  // Writes what is queued and closes the file first.
  ~RecordingWriter();
  RecordingWriter(const RecordingWriter&) = delete;
  RecordingWriter& operator=(const RecordingWriter&) = delete;

  void Push(std::string_view bytes);
  // No more bytes: the thread writes what is queued, closes the file and
  // ends. Returns at once.
  void Close();
  // Whether the file was closed after Close().
  bool Closed() const;
  // Waits until every byte pushed so far is written or has failed.
  void WaitUntilWritten();
  // Waits until the file is closed after Close().
  void WaitUntilClosed();
  // The first failure, or nothing.
  std::optional<std::string> Failure() const;

 private:
  void Run();
  void Fail(std::string reason);

  const std::size_t queueLimitBytes_;
  RecordingFile file_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable progress_;
  std::string queue_;
  bool writing_ = false;
  bool closing_ = false;
  bool closed_ = false;
  std::optional<std::string> failure_;
  // Last: the thread starts once everything it uses is made.
  std::thread thread_;
};

}  // namespace orvexa::chart
