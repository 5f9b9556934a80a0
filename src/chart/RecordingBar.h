#pragma once

#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "chip/ReadoutRecord.h"

class QLabel;
class QPushButton;
class QTimer;

namespace orvexa::platform {
class Clock;
class UserDialogs;
}  // namespace orvexa::platform

namespace orvexa::chart {

class Recording;

struct RecordingServices {
  platform::Clock& clock;
  platform::UserDialogs& dialogs;
  // The settings file, which keeps the folder of the last recording.
  std::function<std::filesystem::path()> settingsFile;
};

// "Record…" and "Stop", and what the recording has done so far: the file,
// the rows written and the time recorded. A recording takes every readout
// the window is given, from "Record…" until "Stop"; a failure to write
// stops it with one message, shown from the event loop so that it never
// holds up the poll cycle that handed the readout over.
class RecordingBar : public QWidget {
  Q_OBJECT

 public:
  RecordingBar(RecordingServices services, QWidget* parent = nullptr);
  // A recording still running is stopped and its file closed.
  ~RecordingBar() override;

  // The readout taken at the tick count `record.timeMs`, at wall-clock time
  // `wallMs` (milliseconds since 1970).
  void Add(const chip::ReadoutRecord& record, std::int64_t wallMs);

  void RecordClick();
  void StopClick();

  bool Recording() const { return recording_ != nullptr; }
  // Waits until everything handed over so far is written or failed.
  void WaitUntilWritten();

  QPushButton* BtnRecord = nullptr;
  QPushButton* BtnStop = nullptr;
  QLabel* LblRecording = nullptr;

 private:
  void StartRecording(const std::string& fileName);
  void StopRecording();
  // A failure of the running recording: it stops, and the message follows
  // from the event loop.
  void CheckForFailure();
  // The stopped recordings whose files are closed are let go; a failure in
  // their last rows is told too.
  void ReleaseClosed();
  void TellFailure(const std::filesystem::path& path, const std::string& reason);
  void ShowStatus();

  RecordingServices services_;
  std::unique_ptr<chart::Recording> recording_;
  // Stopped recordings while their last rows are still being written.
  struct Closing {
    std::unique_ptr<chart::Recording> recording;
    bool failureTold = false;
  };
  std::vector<Closing> closing_;
  // Looks for a failure also while no readouts come.
  QTimer* watch_ = nullptr;
  // What the last recording did, for the status line after it stopped.
  std::filesystem::path lastPath_;
  std::uint64_t lastRows_ = 0;
  std::uint32_t lastDurationMs_ = 0;
};

}  // namespace orvexa::chart
