/*
 * Takes driver calls from the program's threads and writes them to the capture file on a thread of
 * its own. Push only queues under the mutex; Run swaps the queue out, and WriteBatch formats and
 * writes it with the mutex released. The file, written_ and lastEndUs_ belong to the writer thread
 * once it runs, while the queue, the flags and stopped_ are shared under the mutex. Close sets
 * closing_, and the thread writes what is left and the end line before it is joined.
 */
#include "capture/CaptureWriter.h"

#include <limits>
#include <utility>

#include "capture/CaptureRecords.h"
#include "platform/PathText.h"

namespace orvexa::capture {

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// Room kept for the end line whenever the file grows, so that a capture
// stopped at its limit still says so within it.
std::uint64_t EndLineRoom() {
  return EndLine({std::numeric_limits<std::int64_t>::max(), EndReason::SizeLimit}).size();
}

// An estimate of the memory held, counting the struct and the two lists that can grow large.
std::size_t QueuedSize(const DriverCall& call) {
  return sizeof(DriverCall) + call.bytes.size() + call.devices.size() * sizeof(DeviceEntry);
}

}  // namespace

std::unique_ptr<CaptureWriter> CaptureWriter::Open(const std::filesystem::path& file,
                                                   const CaptureHeader& header,
                                                   std::uint64_t sizeLimitBytes, StopNotice notice,
                                                   std::string* error) {
  const std::string headerLine = HeaderLine(header);
  // This comes before the file is opened, so a limit that is too small creates no file. A limit
  // that exactly holds the header and an end line is accepted.
  if (headerLine.size() + EndLineRoom() > sizeLimitBytes) {
    *error = "the size limit of " + std::to_string(sizeLimitBytes) +
             " bytes leaves no room for the capture's header";
    return nullptr;
  }
  CaptureFile out;
  std::string reason = out.Open(file);
  if (reason.empty()) {
    reason = out.Write(headerLine);
  }
  if (!reason.empty()) {
    *error = platform::PathText(file) + " cannot be written: " + reason;
    return nullptr;
  }
  return std::unique_ptr<CaptureWriter>(new CaptureWriter(file, std::move(out), headerLine.size(),
                                                          sizeLimitBytes, std::move(notice)));
}

// The thread starts in the last initializer, and thread_ is the last member declared, so Run finds
// every other member ready. Keep it last.
CaptureWriter::CaptureWriter(std::filesystem::path file, CaptureFile out, std::uint64_t written,
                             std::uint64_t sizeLimitBytes, StopNotice notice)
    : file_(std::move(file)),
      out_(std::move(out)),
      written_(written),
      sizeLimit_(sizeLimitBytes),
      notice_(std::move(notice)),
      thread_([this] { Run(); }) {}

CaptureWriter::~CaptureWriter() {
  if (thread_.joinable()) {
    // A negative time makes Run take the end of the last call, or 0 when there was none.
    Close(-1);
  }
}

// The thread is not woken here: calls gather until the flush period is over, which keeps the
// writes few.
void CaptureWriter::Push(DriverCall call) {
  const std::lock_guard lock(mutex_);
  if (stopped_ || closing_) {
    return;
  }
  const std::size_t size = QueuedSize(call);
  if (queuedBytes_ + size > kQueueLimitBytes) {
    // The call is lost, and a gap in the numbers would make the capture unreadable. So the flag
    // ends the whole capture: Run checks it before it takes the queue, and what is still queued is
    // dropped.
    overflowed_ = true;
    return;
  }
  queuedBytes_ += size;
  queue_.push_back(std::move(call));
}

void CaptureWriter::Close(std::int64_t atUs) {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
    closeAtUs_ = atUs;
  }
  wake_.notify_one();
  if (thread_.joinable()) {
    thread_.join();
  }
}

void CaptureWriter::WaitUntilWritten() {
  std::unique_lock lock(mutex_);
  flushWanted_ = true;
  wake_.notify_one();
  // An empty queue is not enough, as the batch taken from it may still be on its way to the file;
  // writing_ covers that time.
  progress_.wait(lock, [this] { return finished_ || (queue_.empty() && !writing_); });
}

std::optional<std::string> CaptureWriter::StopMessage() const {
  const std::lock_guard lock(mutex_);
  return stopped_;
}

std::string CaptureWriter::LimitText() const {
  // 8388608 gives "8 MiB", while 1500000 gives "1500000 bytes".
  if (sizeLimit_ % kMiB == 0) {
    return std::to_string(sizeLimit_ / kMiB) + " MiB";
  }
  return std::to_string(sizeLimit_) + " bytes";
}

// Runs on the writer thread and takes the mutex itself, so the caller must not hold it. The notice
// is called with the mutex released, so it may ask for StopMessage, but it must not call Close,
// which would have the thread join itself.
void CaptureWriter::Stop(const std::string& message) {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = message;
    queue_.clear();
    queuedBytes_ = 0;
  }
  out_.Close();
  if (notice_) {
    notice_(message);
  }
}

bool CaptureWriter::WriteLine(const std::string& line) {
  const std::string reason = out_.Write(line);
  if (!reason.empty()) {
    Stop("Capture stopped: " + platform::PathText(file_) + " could not be written (" + reason +
         ").");
    return false;
  }
  written_ += line.size();
  return true;
}

void CaptureWriter::WriteBatch(const std::vector<DriverCall>& batch) {
  std::string lines;
  for (const DriverCall& call : batch) {
    std::string line = CallLine(call);
    // Say the limit is 1000, the end line's room 50, and 900 bytes are written or gathered: a line
    // of 50 bytes still fits, one of 51 ends the capture.
    if (written_ + lines.size() + line.size() + EndLineRoom() > sizeLimit_) {
      lines += EndLine({call.startUs, EndReason::SizeLimit});
      // When this write fails, WriteLine has already stopped the capture with its own message, and
      // a second notice must not follow.
      if (WriteLine(lines)) {
        Stop("Capture stopped: " + platform::PathText(file_) + " reached its size limit of " +
             LimitText() + ".");
      }
      return;
    }
    lines += line;
    lastEndUs_ = call.EndUs();
  }
  if (!lines.empty()) {
    WriteLine(lines);
  }
}

void CaptureWriter::Run() {
  std::vector<DriverCall> batch;
  for (;;) {
    bool closing = false;
    std::int64_t closeAtUs = 0;
    {
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, kFlushPeriod, [this] { return closing_ || flushWanted_; });
      flushWanted_ = false;
      if (stopped_) {
        progress_.notify_all();
        if (closing_) {
          break;
        }
        continue;
      }
      if (overflowed_) {
        lock.unlock();
        Stop("Capture stopped: the disk did not keep up with " + platform::PathText(file_) + ".");
        continue;
      }
      // The batch is empty here, so the swap empties the queue and lets both vectors keep their
      // memory. closing_ is read under the same lock: Push refuses calls once it is set, so a
      // batch taken with it is the last one.
      std::swap(queue_, batch);
      queuedBytes_ = 0;
      writing_ = true;
      closing = closing_;
      closeAtUs = closeAtUs_;
    }
    WriteBatch(batch);
    batch.clear();
    bool stopped = false;
    {
      const std::lock_guard lock(mutex_);
      writing_ = false;
      stopped = stopped_.has_value();
    }
    progress_.notify_all();
    if (closing) {
      if (!stopped &&
          WriteLine(EndLine({closeAtUs < 0 ? lastEndUs_ : closeAtUs, EndReason::Closed}))) {
        out_.Close();
      }
      break;
    }
  }
  {
    // Set on every way out of the loop, so that a later WaitUntilWritten returns although no
    // thread is left to answer it.
    const std::lock_guard lock(mutex_);
    finished_ = true;
  }
  progress_.notify_all();
}

}  // namespace orvexa::capture
