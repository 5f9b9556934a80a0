#include "chart/RecordingWriter.h"

#include <utility>

namespace orvexa::chart {

RecordingWriter::RecordingWriter(RecordingFile file, std::size_t queueLimitBytes)
    : queueLimitBytes_(queueLimitBytes), file_(std::move(file)), thread_([this] { Run(); }) {}

RecordingWriter::~RecordingWriter() {
  Close();
  thread_.join();
}

void RecordingWriter::Push(std::string_view bytes) {
  {
    const std::lock_guard lock(mutex_);
    if (failure_ || closing_) {
      return;
    }
    if (queue_.size() + bytes.size() > queueLimitBytes_) {
      failure_ = "the disk does not keep up with the readouts";
      return;
    }
    queue_.append(bytes);
  }
  wake_.notify_one();
}

void RecordingWriter::Close() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_one();
}

bool RecordingWriter::Closed() const {
  const std::lock_guard lock(mutex_);
  return closed_;
}

void RecordingWriter::WaitUntilWritten() {
  std::unique_lock lock(mutex_);
  progress_.wait(lock, [this] { return closed_ || (queue_.empty() && !writing_); });
}

void RecordingWriter::WaitUntilClosed() {
  std::unique_lock lock(mutex_);
  progress_.wait(lock, [this] { return closed_; });
}

std::optional<std::string> RecordingWriter::Failure() const {
  const std::lock_guard lock(mutex_);
  return failure_;
}

void RecordingWriter::Fail(std::string reason) {
  const std::lock_guard lock(mutex_);
  if (!failure_) {
    failure_ = std::move(reason);
  }
  queue_.clear();
}

void RecordingWriter::Run() {
  // Two buffers change places, so that steady writing allocates nothing.
  std::string batch;
  for (;;) {
    bool write = false;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return !queue_.empty() || closing_; });
      if (queue_.empty()) {
        break;  // closing, and everything is written
      }
      std::swap(queue_, batch);
      write = !failure_;
      writing_ = true;
    }
    if (write) {
      std::string error = file_.Write(batch);
      if (!error.empty()) {
        Fail(std::move(error));
      }
    }
    batch.clear();
    {
      const std::lock_guard lock(mutex_);
      writing_ = false;
    }
    progress_.notify_all();
  }
  std::string error = file_.Close();
  if (!error.empty()) {
    Fail(std::move(error));
  }
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  progress_.notify_all();
}

}  // namespace orvexa::chart
