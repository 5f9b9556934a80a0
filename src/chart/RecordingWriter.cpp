#include "chart/RecordingWriter.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/Clock.h"

namespace orvexa::chart {

namespace {

// How long the wait for the file to be closed sleeps on the clock between
// its looks, after a moment of real time given to the thread.
constexpr std::uint32_t kCloseWaitStepMs = 10;
constexpr std::chrono::milliseconds kCloseWaitMoment{1};

// Where a piece ends in its queue, and how many rows it holds.
struct Piece {
  std::size_t end = 0;
  std::uint64_t rows = 0;
};

}  // namespace

struct RecordingWriter::Shared {
  Shared(RecordingFile recordingFile, std::size_t limit)
      : queueLimitBytes(limit), file(std::move(recordingFile)) {}

  // With the mutex held: the first failure stays; a failed write loses what
  // was queued behind it.
  void FailWrite(std::string reason) {
    if (!failure) {
      failure = std::move(reason);
    }
    writeFailed = true;
    queue.clear();
    pieces.clear();
  }

  const std::size_t queueLimitBytes;
  RecordingFile file;
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable progress;
  std::string queue;
  std::vector<Piece> pieces;
  bool writing = false;
  bool closing = false;
  bool abandoned = false;
  bool closed = false;
  bool writeFailed = false;
  std::optional<std::string> failure;
  std::uint64_t rowsTaken = 0;
  std::uint64_t rowsWritten = 0;
};

RecordingWriter::RecordingWriter(RecordingFile file, std::size_t queueLimitBytes)
    : shared_(std::make_shared<Shared>(std::move(file), queueLimitBytes)),
      thread_([shared = shared_] { Run(*shared); }) {}

RecordingWriter::~RecordingWriter() {
  if (thread_.joinable()) {
    Close();
    thread_.join();
  }
}

bool RecordingWriter::Push(std::string_view lines, std::uint64_t rows) {
  Shared& shared = *shared_;
  {
    const std::lock_guard lock(shared.mutex);
    if (shared.failure || shared.closing) {
      return false;
    }
    if (shared.queue.size() + lines.size() > shared.queueLimitBytes) {
      shared.failure = "the disk does not keep up";
      return false;
    }
    shared.queue.append(lines);
    shared.pieces.push_back({shared.queue.size(), rows});
    shared.rowsTaken += rows;
  }
  shared.wake.notify_one();
  return true;
}

void RecordingWriter::Close() {
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->closing = true;
  }
  shared_->wake.notify_one();
}

void RecordingWriter::Abandon() {
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->closing = true;
    shared_->abandoned = true;
  }
  shared_->wake.notify_one();
  if (thread_.joinable()) {
    thread_.detach();
  }
}

bool RecordingWriter::Closed() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->closed;
}

bool RecordingWriter::WritingEnded() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->closed || shared_->writeFailed;
}

void RecordingWriter::WaitUntilWritten() {
  Shared& shared = *shared_;
  std::unique_lock lock(shared.mutex);
  shared.progress.wait(
      lock, [&shared] { return shared.closed || (shared.queue.empty() && !shared.writing); });
}

void RecordingWriter::WaitUntilClosed() {
  Shared& shared = *shared_;
  std::unique_lock lock(shared.mutex);
  shared.progress.wait(lock, [&shared] { return shared.closed; });
}

bool RecordingWriter::WaitUntilClosedFor(platform::Clock& clock, std::uint32_t limitMs) {
  Shared& shared = *shared_;
  const std::uint32_t start = clock.TickCount();
  for (;;) {
    {
      std::unique_lock lock(shared.mutex);
      if (shared.progress.wait_for(lock, kCloseWaitMoment, [&shared] { return shared.closed; })) {
        return true;
      }
    }
    // Unsigned arithmetic: a wrap of the tick count does no harm.
    if (clock.TickCount() - start >= limitMs) {
      return false;
    }
    clock.Sleep(kCloseWaitStepMs);
  }
}

std::optional<std::string> RecordingWriter::Failure() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->failure;
}

std::uint64_t RecordingWriter::RowsTaken() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->rowsTaken;
}

std::uint64_t RecordingWriter::RowsWritten() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->rowsWritten;
}

void RecordingWriter::Run(Shared& shared) {
  // Two sets of buffers change places, so that steady writing allocates
  // nothing.
  std::string batch;
  std::vector<Piece> pieces;
  for (;;) {
    {
      std::unique_lock lock(shared.mutex);
      shared.wake.wait(lock, [&shared] { return !shared.queue.empty() || shared.closing; });
      if (shared.queue.empty() || shared.abandoned) {
        break;  // closing, and everything is written or given up
      }
      std::swap(shared.queue, batch);
      std::swap(shared.pieces, pieces);
      shared.writing = true;
    }
    // Piece by piece, so the rows written are known exactly whenever the
    // disk stalls or fails.
    std::size_t begin = 0;
    for (const Piece& piece : pieces) {
      std::string error =
          shared.file.Write(std::string_view(batch).substr(begin, piece.end - begin));
      begin = piece.end;
      const std::lock_guard lock(shared.mutex);
      if (!error.empty()) {
        shared.FailWrite(std::move(error));
        break;
      }
      shared.rowsWritten += piece.rows;
      if (shared.abandoned) {
        break;
      }
    }
    batch.clear();
    pieces.clear();
    {
      const std::lock_guard lock(shared.mutex);
      shared.writing = false;
    }
    shared.progress.notify_all();
  }
  std::string error = shared.file.Close();
  {
    const std::lock_guard lock(shared.mutex);
    if (!error.empty()) {
      shared.FailWrite(std::move(error));
    }
    shared.closed = true;
  }
  shared.progress.notify_all();
}

}  // namespace orvexa::chart
