#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace orvexa::platform {
class Clock;
}

namespace orvexa::chart {

// A file something is recorded to by a thread of its own: what the
// recording bar follows of every kind of recording (the readouts' CSV file,
// a capture of the link). Nothing here waits for the disk unless it says so.
class RecordedFile {
 public:
  explicit RecordedFile(std::filesystem::path path) : path_(std::move(path)) {}
  virtual ~RecordedFile() = default;
  RecordedFile(const RecordedFile&) = delete;
  RecordedFile& operator=(const RecordedFile&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // Ends the recording: the rest is written and the file closed without
  // waiting here.
  virtual void Stop() = 0;
  // Why the recording stopped on its own, or nothing.
  virtual std::optional<std::string> Failure() const = 0;
  // Whether nothing more will reach the file: it was closed, or the writing
  // failed. What the file holds is then final.
  virtual bool WritingEnded() const = 0;
  // Whether the file was closed after Stop().
  virtual bool Closed() const = 0;
  // Waits until everything handed over so far is written or has failed.
  virtual void WaitUntilWritten() = 0;
  // Waits until the file is closed after Stop().
  virtual void WaitUntilClosed() = 0;
  // The same for at most `limitMs` of `clock`; true when it was closed.
  virtual bool WaitUntilClosedFor(platform::Clock& clock, std::uint32_t limitMs) = 0;
  // Gives up on the writing, for a program that ends while the disk stalls:
  // nothing more is written and nothing waits for the writer.
  virtual void Abandon() = 0;

  // The rows handed over, and those in the file; 0 for a kind of recording
  // that has no rows.
  virtual std::uint64_t RowsTaken() const { return 0; }
  virtual std::uint64_t RowsWritten() const { return 0; }
  // The message that tells the user the recording failed; `named` is how
  // its messages begin ("The recording to FILE").
  virtual std::string FailureMessage(const std::string& named) const = 0;
  // What the file holds after a failure or an unfinished end, as a sentence
  // ("The file holds all 32 rows recorded."), or empty.
  virtual std::string Holds() const = 0;

 private:
  std::filesystem::path path_;
};

}  // namespace orvexa::chart
