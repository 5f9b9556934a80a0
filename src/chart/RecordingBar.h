#pragma once

#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "chart/LinkCapture.h"
#include "chart/RecordingWriter.h"
#include "chip/ReadoutRecord.h"

class QLabel;
class QPushButton;
class QTimer;

namespace orvexa::platform {
class Clock;
class UserDialogs;
struct FileDialogOptions;
}  // namespace orvexa::platform

namespace orvexa::chart {

class FileRecorder;
class Recording;

struct RecordingServices {
  platform::Clock& clock;
  platform::UserDialogs& dialogs;
  // The settings file, which keeps the folder of the last recording.
  std::function<std::filesystem::path()> settingsFile;
  // How far the disk may fall behind before a recording fails.
  std::size_t queueLimitBytes = RecordingWriter::kQueueLimitBytes;
  // "Capture link…": shown when the program's link can be captured.
  LinkCaptureServices linkCapture = {};
};

// "Record…" and "Stop", and what the recording has done so far: the file,
// the rows in it and the time recorded, and while readouts do not arrive,
// since when and why. A recording takes every readout the window is given,
// from "Record…" until "Stop", and a note row where the readouts stop or
// something changes under them. A failure stops it; it is told once, with
// the rows the file holds, from the event loop, so that it never holds up
// the poll cycle that handed the readout over. Beside them "Capture link…"
// (then "Stop capture") captures every call the link makes to its driver in
// the same way: the same file question, a stop that never waits for the
// disk, and a capture that stops on its own told once.
class RecordingBar : public QWidget {
  Q_OBJECT

 public:
  // How long a program that ends waits for the disk to take the rest of a
  // recording.
  static constexpr std::uint32_t kExitWaitMs = 2000;

  RecordingBar(RecordingServices services, QWidget* parent = nullptr);
  // A recording still running is stopped and its file closed.
  ~RecordingBar() override;

  // The readout taken at the tick count `record.timeMs`, at wall-clock time
  // `wallMs` (milliseconds since 1970).
  void Add(const chip::ReadoutRecord& record, std::int64_t wallMs);
  // No readout is made, for the reason `why` ("the box is unplugged"),
  // noticed at the tick count `tickMs`, at wall-clock time `wallMs`. The
  // recording notes it once; the next readout ends it.
  void NoReadouts(std::string_view why, std::uint32_t tickMs, std::int64_t wallMs);
  // The reason readouts do not arrive, empty while they do or while
  // nothing is recorded.
  const std::string& NoReadoutReason() const { return noReadoutsWhy_; }
  // The readout was made to run again on its own, as `how` tells.
  void ReadoutsResumed(std::string_view how, std::uint32_t tickMs, std::int64_t wallMs);
  // Something changed under the readouts; the recording notes it.
  void Note(std::string_view text, std::uint32_t tickMs, std::int64_t wallMs);

  void RecordClick();
  void StopClick();
  // "Capture link…", or "Stop capture" while a capture runs.
  void CaptureClick();
  // A capture of the link that runs already (--capture, started before the
  // window talked to the box), started at the tick count `startTick`: shown
  // and stopped here as one started with "Capture link…".
  void TakeCapture(std::unique_ptr<LinkCapture> capture, std::uint32_t startTick);

  bool Recording() const;
  bool Capturing() const;
  // Waits until everything handed over so far is written or failed.
  void WaitUntilWritten();
  // The program ends: the recording is stopped and given at most
  // kExitWaitMs to be written; what could not be is told with the rows the
  // file holds, and the program goes on ending.
  void FinishForExit();

  QPushButton* BtnRecord = nullptr;
  QPushButton* BtnStop = nullptr;
  QLabel* LblRecording = nullptr;
  // While a recording runs: since when no readouts arrive and why, or when
  // they were resumed.
  QLabel* LblReadouts = nullptr;
  // Shown with a link to capture: "Capture link…" (or "Stop capture"), and
  // the line that tells the last capture's file and time.
  QPushButton* BtnCapture = nullptr;
  QLabel* LblCapture = nullptr;

 private:
  // The file the save dialog gives, its folder kept for the next time.
  std::optional<std::filesystem::path> AskFile(const platform::FileDialogOptions& options);
  void StartRecording(const std::filesystem::path& path);
  void StartCapture(const std::filesystem::path& path);
  chart::Recording* Running() const;
  // Looks after the recorder and shows where it stands.
  void Check();
  void ShowStatus();
  void ShowReadouts();
  void ShowCapture();

  RecordingServices services_;
  FileRecorder* recorder_ = nullptr;
  FileRecorder* captureRecorder_ = nullptr;
  // The time the last capture ran, fixed when it stopped.
  std::uint32_t captureStartTick_ = 0;
  std::uint32_t captureDurationMs_ = 0;
  // Looks for a failure also while no readouts come.
  QTimer* watch_ = nullptr;
  // The time the last recording ran, fixed when it stopped.
  std::uint32_t startTick_ = 0;
  std::uint32_t durationMs_ = 0;
  // When the last readout was taken, if any was.
  std::optional<std::int64_t> lastReadoutWallMs_;
  // While the running recording gets no readouts: why, and since when.
  std::string noReadoutsWhy_;
  std::int64_t noReadoutsSinceMs_ = 0;
  // When and how the readout was last resumed on its own.
  std::string resumedHow_;
  std::int64_t resumedAtMs_ = 0;
};

}  // namespace orvexa::chart
