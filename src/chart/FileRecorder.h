#pragma once

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chart/RecordedFile.h"

namespace orvexa::platform {
class Clock;
class UserDialogs;
}  // namespace orvexa::platform

namespace orvexa::chart {

// Where the last recording of a recorder stands, for a status line.
struct RecorderStatus {
  std::filesystem::path path;
  bool running = false;
  // Stopped and the file closed: nothing more will change.
  bool closed = false;
  std::uint64_t rowsWritten = 0;
  // Taken, not yet in the file.
  std::uint64_t rowsWaiting = 0;
  std::optional<std::string> failure;
};

// One kind of recording to a file as the recording bar runs it: at most one
// runs; a stopped one is kept until its writer has closed its file, so that
// the rows it still writes are counted; every failure is told once, as soon
// as what the file holds is known (a disk that falls behind may still take
// the rows waiting), from the event loop, so that it never holds up the poll
// tick that handed a readout over. "Record…" is one; a further kind of
// recording beside it is another of the same.
class FileRecorder : public QObject {
  Q_OBJECT

 public:
  // `noun` names the kind of recording in its messages ("recording").
  FileRecorder(platform::UserDialogs& dialogs, std::string noun, QObject* parent = nullptr);
  ~FileRecorder() override;

  void Start(std::unique_ptr<RecordedFile> file);
  // The running recording, or nullptr.
  RecordedFile* Running() const { return running_.get(); }
  // Ends the running recording: the rest is written and the file closed
  // without waiting here.
  void Stop();
  // A running recording that failed is stopped; stopped ones whose file is
  // closed are let go, and a failure of theirs told.
  void Check();
  // Whether a recording runs or a stopped one is still being written.
  bool Busy() const { return running_ != nullptr || !closing_.empty(); }
  // The last recording started, or nothing before the first.
  std::optional<RecorderStatus> Status() const;

  // For a program that ends: the running recording is stopped, and the
  // files are given at most `limitMs` of `clock` to be closed. Every failure
  // is told at once, and so is every file the disk did not let be finished,
  // with the rows it holds; its writer is abandoned, so the program can end.
  void FinishForExit(platform::Clock& clock, std::uint32_t limitMs);
  // Waits until everything handed over so far is written or failed, and
  // every stopped recording's file is closed.
  void WaitUntilWritten();

 private:
  // A stopped recording while its writer finishes.
  struct Closing {
    std::unique_ptr<RecordedFile> file;
    bool failureTold = false;
  };

  // "The recording to <file>", as its messages begin.
  std::string Named(const RecordedFile& file) const;
  static RecorderStatus StatusOf(const RecordedFile& file, bool running);
  // A message for the event loop to show, or for FinishForExit.
  void Tell(std::string text);
  void ShowTold();
  // Tells the failure of a stopped recording once what its file holds is
  // final.
  void TellFailureOf(Closing& closing);
  void Let(std::unique_ptr<RecordedFile> file);

  platform::UserDialogs& dialogs_;
  std::string noun_;
  std::unique_ptr<RecordedFile> running_;
  std::vector<Closing> closing_;
  // The last recording started, while it is running_ or among closing_.
  const RecordedFile* last_ = nullptr;
  // Its status once it was let go.
  std::optional<RecorderStatus> lastLetGo_;
  std::vector<std::string> toTell_;
};

}  // namespace orvexa::chart
