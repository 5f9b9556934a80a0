#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "capture/CaptureFile.h"
#include "capture/CaptureHeader.h"
#include "capture/DriverCall.h"

namespace orvexa::capture {

// Told once, with a sentence for the user, that a capture stopped before it
// was closed: at its size limit, or because its file could not be written.
using StopNotice = std::function<void(const std::string& message)>;

// Writes a capture's lines from a thread of its own, so that the calls it
// records never wait for the disk: they are queued, and the thread writes
// them at least every kFlushPeriod, so a program that is killed loses at
// most that much. A line that would take the file past its size limit is
// not written: the capture ends there with an end line that says so. After
// a failed write nothing more is written. Either way the capture stops with
// one notice, and calls pushed after are dropped.
class CaptureWriter {
 public:
  static constexpr std::chrono::milliseconds kFlushPeriod{200};
  // Calls waiting for a disk that does not keep up: far more than a
  // flush period's worth.
  static constexpr std::size_t kQueueLimitBytes = std::size_t{32} << 20;

  // Creates the file and writes the header. Nothing, with the reason in
  // `error`, when the file cannot be created or the limit leaves no room for
  // the header and an end line.
  static std::unique_ptr<CaptureWriter> Open(const std::filesystem::path& file,
                                             const CaptureHeader& header,
                                             std::uint64_t sizeLimitBytes, StopNotice notice,
                                             std::string* error);
  // Closes as Close does, the end time being the last call's end.
  ~CaptureWriter();
  CaptureWriter(const CaptureWriter&) = delete;
  CaptureWriter& operator=(const CaptureWriter&) = delete;

  void Push(DriverCall call);
  // Writes what is queued and an end line at `atUs`, closes the file and
  // waits for the thread to end.
  void Close(std::int64_t atUs);
  // Waits until everything pushed so far is written or dropped.
  void WaitUntilWritten();
  // The notice given when the capture stopped, or nothing.
  std::optional<std::string> StopMessage() const;

 private:
  CaptureWriter(std::filesystem::path file, CaptureFile out, std::uint64_t written,
                std::uint64_t sizeLimitBytes, StopNotice notice);

  void Run();
  // Formats and writes a batch; false once the capture has stopped.
  void WriteBatch(const std::vector<DriverCall>& batch);
  bool WriteLine(const std::string& line);
  void Stop(const std::string& message);
  std::string LimitText() const;

  const std::filesystem::path file_;
  CaptureFile out_;
  std::uint64_t written_ = 0;  // the writer thread's
  const std::uint64_t sizeLimit_;
  StopNotice notice_;
  std::int64_t lastEndUs_ = 0;  // the writer thread's

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable progress_;
  std::vector<DriverCall> queue_;
  std::size_t queuedBytes_ = 0;
  bool overflowed_ = false;
  bool writing_ = false;
  bool finished_ = false;
  bool flushWanted_ = false;
  bool closing_ = false;
  std::int64_t closeAtUs_ = 0;
  std::optional<std::string> stopped_;
  std::thread thread_;
};

}  // namespace orvexa::capture
