/*
 * Runs two independent recorders, one for the readouts' CSV file and one for the link capture, and
 * shows their state in buttons and labels. Readouts and notes come in through Add, NoReadouts,
 * ReadoutsResumed and Note, and reach the file only while a recording runs. The watch timer is
 * started with either recorder and calls Check, which looks at both, stops the timer once neither
 * is busy and refreshes the display. A stopped recorder can stay busy while its file is closed;
 * FinishForExit waits for both within one shared limit.
 */
#include "chart/RecordingBar.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "chart/FileRecorder.h"
#include "chart/RecordFolder.h"
#include "chart/Recording.h"
#include "platform/Clock.h"
#include "platform/PathText.h"
#include "platform/UserDialogs.h"

namespace orvexa::chart {

namespace {

constexpr int kWatchIntervalMs = 1000;
// Rows that wait for the disk are shown from a second's worth of readouts
// on, so that the newest row, on its way as the line is drawn, is not.
constexpr std::uint64_t kWaitingShownFromRows = 20;

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString FileNameOf(const std::filesystem::path& path) {
  return QString::fromStdString(platform::PathText(path.filename()));
}

// "hh:mm:ss" of a duration.
QString DurationText(std::uint32_t ms) {
  // 3725000 ms are 3725 s: 3725 / 3600 gives 1, 62 % 60 gives 2 and 3725 % 60 gives 5, shown as
  // 01:02:05. Part seconds are dropped.
  const std::uint32_t seconds = ms / 1000;
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The local time of day of a wall-clock time.
QString TimeOfDayText(std::int64_t wallMs) {
  return QDateTime::fromMSecsSinceEpoch(wallMs).toString(QStringLiteral("HH:mm:ss"));
}

// A file name of the moment in `pattern` (QDateTime's format).
std::string SuggestedName(const QString& pattern) {
  // Text in single quotes within the pattern is taken literally, so the letters of the prefix and
  // the extension are not read as date fields.
  return QDateTime::currentDateTime().toString(pattern).toStdString();
}

void SetTextColour(QLabel& label, const QColor& colour) {
  // The status is refreshed every second and with every readout; an unchanged colour is left alone
  // to spare the label a palette change each time.
  if (label.palette().color(QPalette::WindowText) == colour) {
    return;
  }
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, colour);
  label.setPalette(palette);
}

}  // namespace

RecordingBar::RecordingBar(RecordingServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  recorder_ = new FileRecorder(services_.dialogs, "recording", this);
  captureRecorder_ = new FileRecorder(services_.dialogs, "link capture", this);
  BtnRecord = new QPushButton(QStringLiteral("Record…"), this);
  BtnRecord->setObjectName(QStringLiteral("BtnRecord"));
  BtnRecord->setToolTip(
      QStringLiteral("Writes every readout from now on to a CSV file, until Stop."));
  BtnStop = new QPushButton(QStringLiteral("Stop"), this);
  BtnStop->setObjectName(QStringLiteral("BtnStop"));
  LblRecording = new QLabel(this);
  LblRecording->setObjectName(QStringLiteral("LblRecording"));
  LblRecording->setTextFormat(Qt::PlainText);
  // Ignored lets the label be narrower than its text, so a long file name or failure reason does
  // not force the window wider.
  LblRecording->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  LblReadouts = new QLabel(this);
  LblReadouts->setObjectName(QStringLiteral("LblReadouts"));
  LblReadouts->setTextFormat(Qt::PlainText);
  LblReadouts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  LblReadouts->hide();
  BtnCapture = new QPushButton(QStringLiteral("Capture link…"), this);
  BtnCapture->setObjectName(QStringLiteral("BtnCapture"));
  BtnCapture->setToolTip(
      QStringLiteral("Writes every exchange with the interface box from now on to a capture "
                     "file, until Stop capture: another computer can replay it."));
  LblCapture = new QLabel(this);
  LblCapture->setObjectName(QStringLiteral("LblCapture"));
  LblCapture->setTextFormat(Qt::PlainText);
  LblCapture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  LblCapture->hide();
  const bool canCapture = services_.linkCapture.driver != nullptr;
  BtnCapture->setVisible(canCapture);
  // Further recorders of the same kind go into this row beside "Record…".
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(BtnRecord);
  row->addWidget(BtnStop);
  row->addWidget(BtnCapture);
  row->addWidget(LblRecording, 1);
  auto* lines = new QVBoxLayout(this);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->addLayout(row);
  lines->addWidget(LblReadouts);
  lines->addWidget(LblCapture);
  // Not started here: the timer runs from the start of a recording or capture until Check finds
  // both recorders idle.
  watch_ = new QTimer(this);
  watch_->setInterval(kWatchIntervalMs);
  connect(watch_, &QTimer::timeout, this, [this] { Check(); });
  connect(BtnRecord, &QPushButton::clicked, this, [this] { RecordClick(); });
  connect(BtnStop, &QPushButton::clicked, this, [this] { StopClick(); });
  connect(BtnCapture, &QPushButton::clicked, this, [this] { CaptureClick(); });
  // Comes last because it uses both recorders and all the buttons and labels made above.
  ShowStatus();
}

RecordingBar::~RecordingBar() = default;

bool RecordingBar::Recording() const {
  return recorder_->Running() != nullptr;
}

bool RecordingBar::Capturing() const {
  return captureRecorder_->Running() != nullptr;
}

// The downcast holds because StartRecording hands this recorder nothing but a chart::Recording;
// captures go to captureRecorder_. With no recording running the result is null. The type needs
// its chart:: here, since the member function Recording() hides the class name.
chart::Recording* RecordingBar::Running() const {
  return static_cast<chart::Recording*>(recorder_->Running());
}

std::optional<std::filesystem::path> RecordingBar::AskFile(
    const platform::FileDialogOptions& options) {
  const std::optional<std::string> name = services_.dialogs.AskSaveFileName(options);
  if (!name) {
    return std::nullopt;
  }
  const std::filesystem::path path = platform::PathFromText(*name);
  // The folder is remembered as soon as a name is chosen, before the file is opened, and both
  // kinds of recording share it: a capture's dialog starts where the last CSV file went.
  RememberRecordFolder(services_.settingsFile(), platform::PathText(path.parent_path()));
  return path;
}

void RecordingBar::RecordClick() {
  if (Recording()) {
    return;
  }
  // The save dialog asks before an existing file is overwritten.
  const std::optional<std::filesystem::path> path =
      AskFile({"CSV files|*.csv", "csv", true, LastRecordFolder(services_.settingsFile()),
               SuggestedName(QStringLiteral("'readouts-'yyyyMMdd-HHmmss'.csv'"))});
  if (path) {
    StartRecording(*path);
  }
}

void RecordingBar::StartRecording(const std::filesystem::path& path) {
  std::string failure;
  // Taken once and used twice, so that the duration on the status line and the time_ms of the rows
  // count from the same tick.
  startTick_ = services_.clock.TickCount();
  std::unique_ptr<chart::Recording> recording =
      chart::Recording::Start(path, startTick_, &failure, services_.queueLimitBytes);
  if (recording == nullptr) {
    services_.dialogs.ShowWarning(
        "Error", "Unable to record to " + platform::PathText(path) + ": " + failure);
    return;
  }
  recorder_->Start(std::move(recording));
  // What the previous recording left behind is cleared before ShowStatus, or its readouts line
  // would appear under the new one.
  durationMs_ = 0;
  noReadoutsWhy_.clear();
  resumedHow_.clear();
  watch_->start();
  ShowStatus();
}

void RecordingBar::StopClick() {
  recorder_->Stop();
  // The file may still be closing at this point; Check then leaves the timer running, and later
  // ticks follow the rest.
  Check();
}

void RecordingBar::CaptureClick() {
  // The one button both starts and stops a capture, so a click while capturing ends it and asks
  // for no file.
  if (Capturing()) {
    captureRecorder_->Stop();
    Check();
    return;
  }
  // A stopped capture still being closed ends before the next starts on the
  // same driver.
  if (services_.linkCapture.driver == nullptr || captureRecorder_->Busy()) {
    return;
  }
  const std::optional<std::filesystem::path> path =
      AskFile({"Capture files|*.jsonl", "jsonl", true, LastRecordFolder(services_.settingsFile()),
               SuggestedName(QStringLiteral("'link-'yyyyMMdd-HHmmss'.capture.jsonl'"))});
  if (path) {
    StartCapture(*path);
  }
}

void RecordingBar::StartCapture(const std::filesystem::path& path) {
  const LinkCaptureServices& link = services_.linkCapture;
  std::string failure;
  // The driver is dereferenced without a test, so a caller must make sure it is there, as
  // CaptureClick does. A missing header function is allowed and gives a default header.
  std::unique_ptr<LinkCapture> capture =
      LinkCapture::Start(*link.driver, path, link.header ? link.header() : capture::CaptureHeader{},
                         link.sizeLimitBytes, &failure);
  if (capture == nullptr) {
    // The reason names the file.
    services_.dialogs.ShowWarning("Error", "Unable to capture the link: " + failure);
    return;
  }
  TakeCapture(std::move(capture), services_.clock.TickCount());
}

// Takes over a capture that has already begun; `startTick` is the tick count the shown duration
// runs from.
void RecordingBar::TakeCapture(std::unique_ptr<LinkCapture> capture, std::uint32_t startTick) {
  captureRecorder_->Start(std::move(capture));
  captureStartTick_ = startTick;
  captureDurationMs_ = 0;
  watch_->start();
  ShowStatus();
}

void RecordingBar::Add(const chip::ReadoutRecord& record, std::int64_t wallMs) {
  // Kept also while nothing is recorded, so that a later NoReadouts can tell when the last readout
  // came.
  lastReadoutWallMs_ = wallMs;
  // Ends the "No readouts" line, and lets the same reason be noted again when the readouts next
  // stop.
  noReadoutsWhy_.clear();
  if (chart::Recording* recording = Running()) {
    recording->Add(record, wallMs);
  }
  Check();
}

void RecordingBar::NoReadouts(std::string_view why, std::uint32_t tickMs, std::int64_t wallMs) {
  chart::Recording* recording = Running();
  // A caller may report the same reason over and over: only the first report becomes a note row,
  // until a readout comes in or the reason changes.
  if (recording == nullptr || why == noReadoutsWhy_) {
    return;
  }
  noReadoutsWhy_ = why;
  // The gap starts at the last readout, not at this call: with a readout at 12:00:05 and the call
  // at 12:00:08, the line says since 12:00:05. Before any readout, the time of the call is used.
  noReadoutsSinceMs_ = lastReadoutWallMs_.value_or(wallMs);
  recording->Note("No readouts: " + noReadoutsWhy_, tickMs, wallMs);
  Check();
}

void RecordingBar::ReadoutsResumed(std::string_view how, std::uint32_t tickMs,
                                   std::int64_t wallMs) {
  chart::Recording* recording = Running();
  if (recording == nullptr) {
    return;
  }
  // noReadoutsWhy_ is left as it is, so the display goes on saying "No readouts" until Add
  // receives one; the note row is handed over at once.
  resumedHow_ = how;
  resumedAtMs_ = wallMs;
  recording->Note("Readouts resumed: " + resumedHow_, tickMs, wallMs);
  Check();
}

void RecordingBar::Note(std::string_view text, std::uint32_t tickMs, std::int64_t wallMs) {
  if (chart::Recording* recording = Running()) {
    recording->Note(text, tickMs, wallMs);
  }
}

void RecordingBar::Check() {
  recorder_->Check();
  captureRecorder_->Check();
  // Both must be idle, since the one timer serves both recorders.
  if (!recorder_->Busy() && !captureRecorder_->Busy()) {
    watch_->stop();
  }
  ShowStatus();
}

void RecordingBar::WaitUntilWritten() {
  recorder_->WaitUntilWritten();
  captureRecorder_->WaitUntilWritten();
  ShowStatus();
}

void RecordingBar::FinishForExit() {
  // Both close at the same time; together they wait at most kExitWaitMs.
  recorder_->Stop();
  // Stopped before the first wait, so that the capture's file can close while the recording is
  // waited for.
  captureRecorder_->Stop();
  const std::uint32_t start = services_.clock.TickCount();
  recorder_->FinishForExit(services_.clock, kExitWaitMs);
  // Unsigned arithmetic: a wrap of the tick count does no harm.
  const std::uint32_t spent = std::min(services_.clock.TickCount() - start, kExitWaitMs);
  // If the recording took 300 ms, the capture gets kExitWaitMs - 300. Without the min above, a
  // wait that overran the limit would make this unsigned difference wrap to a huge one.
  captureRecorder_->FinishForExit(services_.clock, kExitWaitMs - spent);
  watch_->stop();
  ShowStatus();
}

void RecordingBar::ShowStatus() {
  const bool recording = Recording();
  BtnRecord->setEnabled(!recording);
  BtnStop->setEnabled(recording);
  ShowReadouts();
  ShowCapture();
  const std::optional<RecorderStatus> status = recorder_->Status();
  if (!status) {
    LblRecording->setText(QStringLiteral("Not recording"));
    return;
  }
  // Once the recording has stopped, durationMs_ keeps its last value, so the "Recorded" line does
  // not count on.
  if (recording) {
    // Unsigned arithmetic: a wrap of the tick count does no harm.
    durationMs_ = services_.clock.TickCount() - startTick_;
  }
  QString text = QStringLiteral("%1 to %2: %3 rows, %4")
                     .arg(recording ? QStringLiteral("Recording") : QStringLiteral("Recorded"),
                          FileNameOf(status->path))
                     .arg(status->rowsWritten)
                     .arg(DurationText(durationMs_));
  // With 5 rows waiting nothing is said during a recording, but after its end they are shown, as
  // any row still waiting then is missing from the file. From 20 on they are shown in both cases.
  if (status->rowsWaiting >= kWaitingShownFromRows || (!recording && status->rowsWaiting > 0)) {
    text += QStringLiteral("; %1 rows wait for the disk").arg(status->rowsWaiting);
  }
  if (status->failure) {
    text += QStringLiteral("; stopped: ") + Text(*status->failure);
  }
  LblRecording->setText(text);
  LblRecording->setToolTip(QString::fromStdString(platform::PathText(status->path)));
}

void RecordingBar::ShowCapture() {
  const bool capturing = Capturing();
  BtnCapture->setText(capturing ? QStringLiteral("Stop capture") : QStringLiteral("Capture link…"));
  // Disabled between the stop of a capture and the end of its closing, the same state in which
  // CaptureClick refuses to start another.
  BtnCapture->setEnabled(capturing || !captureRecorder_->Busy());
  const std::optional<RecorderStatus> status = captureRecorder_->Status();
  if (!status) {
    LblCapture->hide();
    return;
  }
  if (capturing) {
    // Unsigned arithmetic: a wrap of the tick count does no harm.
    captureDurationMs_ = services_.clock.TickCount() - captureStartTick_;
  }
  if (status->failure) {
    LblCapture->setText(Text(*status->failure));
  } else {
    LblCapture->setText(
        QStringLiteral("%1 the link to %2: %3")
            .arg(capturing ? QStringLiteral("Capturing") : QStringLiteral("Captured"),
                 FileNameOf(status->path), DurationText(captureDurationMs_)));
  }
  LblCapture->setToolTip(QString::fromStdString(platform::PathText(status->path)));
  LblCapture->show();
}

void RecordingBar::ShowReadouts() {
  // resumedHow_ is cleared only when a recording starts, so after a gap the "resumed" line stays
  // up until the recording ends or the readouts stop again.
  if (!Recording() || (noReadoutsWhy_.empty() && resumedHow_.empty())) {
    LblReadouts->hide();
    return;
  }
  // Tested first, because after a second gap both texts are set and the current one must win.
  if (!noReadoutsWhy_.empty()) {
    LblReadouts->setText(QStringLiteral("No readouts since %1: %2")
                             .arg(TimeOfDayText(noReadoutsSinceMs_), Text(noReadoutsWhy_)));
    SetTextColour(*LblReadouts, QColor(255, 0, 0));
  } else {
    LblReadouts->setText(QStringLiteral("Readouts resumed at %1: %2")
                             .arg(TimeOfDayText(resumedAtMs_), Text(resumedHow_)));
    // Takes the bar's own text colour to undo the red of an earlier gap.
    SetTextColour(*LblReadouts, palette().color(QPalette::WindowText));
  }
  LblReadouts->show();
}

}  // namespace orvexa::chart
