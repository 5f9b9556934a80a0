#include "chart/FileRecorder.h"

#include <QTimer>

#include <algorithm>
#include <utility>

#include "platform/Clock.h"
#include "platform/PathText.h"
#include "platform/UserDialogs.h"

namespace orvexa::chart {

std::string FileRecorder::Named(const RecordedFile& file) const {
  return "The " + noun_ + " to " + platform::PathText(file.Path());
}

FileRecorder::FileRecorder(platform::UserDialogs& dialogs, std::string noun, QObject* parent)
    : QObject(parent), dialogs_(dialogs), noun_(std::move(noun)) {}

FileRecorder::~FileRecorder() = default;

void FileRecorder::Start(std::unique_ptr<RecordedFile> file) {
  Stop();
  running_ = std::move(file);
  last_ = running_.get();
  lastLetGo_.reset();
}

void FileRecorder::Stop() {
  if (running_ != nullptr) {
    running_->Stop();
    closing_.push_back({std::move(running_)});
  }
}

void FileRecorder::Check() {
  if (running_ != nullptr && running_->Failure()) {
    Stop();
  }
  for (auto closing = closing_.begin(); closing != closing_.end();) {
    TellFailureOf(*closing);
    if (!closing->file->Closed()) {
      ++closing;
      continue;
    }
    std::unique_ptr<RecordedFile> file = std::move(closing->file);
    closing = closing_.erase(closing);
    Let(std::move(file));
  }
}

void FileRecorder::TellFailureOf(Closing& closing) {
  const RecordedFile& file = *closing.file;
  if (closing.failureTold || !file.WritingEnded()) {
    return;
  }
  if (file.Failure()) {
    closing.failureTold = true;
    Tell(file.FailureMessage(Named(file)));
  }
}

void FileRecorder::Let(std::unique_ptr<RecordedFile> file) {
  if (file.get() == last_) {
    lastLetGo_ = StatusOf(*file, false);
    last_ = nullptr;
  }
}

RecorderStatus FileRecorder::StatusOf(const RecordedFile& file, bool running) {
  RecorderStatus status;
  status.path = file.Path();
  status.running = running;
  status.closed = !running && file.Closed();
  // Read in this order, the rows written never pass the rows taken.
  status.rowsWritten = file.RowsWritten();
  status.rowsWaiting = file.RowsTaken() - status.rowsWritten;
  status.failure = file.Failure();
  return status;
}

std::optional<RecorderStatus> FileRecorder::Status() const {
  if (last_ != nullptr) {
    return StatusOf(*last_, last_ == running_.get());
  }
  return lastLetGo_;
}

void FileRecorder::Tell(std::string text) {
  toTell_.push_back(std::move(text));
  // Not from inside the poll tick that handed the readout over: a modal box
  // there would hold the poll cycle up until it is closed.
  QTimer::singleShot(0, this, [this] { ShowTold(); });
}

void FileRecorder::ShowTold() {
  // Each message once, also when a box shown here lets the event loop run
  // the next call.
  while (!toTell_.empty()) {
    const std::string text = std::move(toTell_.front());
    toTell_.erase(toTell_.begin());
    dialogs_.ShowWarning("Error", text);
  }
}

void FileRecorder::FinishForExit(platform::Clock& clock, std::uint32_t limitMs) {
  Stop();
  const std::uint32_t start = clock.TickCount();
  for (const Closing& closing : closing_) {
    // Unsigned arithmetic: a wrap of the tick count does no harm.
    const std::uint32_t spent = std::min(clock.TickCount() - start, limitMs);
    closing.file->WaitUntilClosedFor(clock, limitMs - spent);
  }
  Check();
  for (Closing& closing : closing_) {
    RecordedFile& file = *closing.file;
    if (!closing.failureTold) {
      const std::optional<std::string> failure = file.Failure();
      const std::string holds = file.Holds();
      toTell_.push_back(Named(file) +
                        " could not be finished: " + (failure ? *failure + "; " : "") +
                        "the disk did not take the rest within " + std::to_string(limitMs / 1000) +
                        " s." + (holds.empty() ? "" : " " + holds));
    }
    // Nothing more is written; the program ends without waiting for it.
    file.Abandon();
    Let(std::move(closing.file));
  }
  closing_.clear();
  ShowTold();
}

void FileRecorder::WaitUntilWritten() {
  if (running_ != nullptr) {
    running_->WaitUntilWritten();
  }
  for (const Closing& closing : closing_) {
    closing.file->WaitUntilClosed();
  }
}

}  // namespace orvexa::chart
