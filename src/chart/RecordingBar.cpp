#include "chart/RecordingBar.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <utility>

#include "chart/RecordFolder.h"
#include "chart/Recording.h"
#include "platform/Clock.h"
#include "platform/UserDialogs.h"

namespace orvexa::chart {

namespace {

constexpr int kWatchIntervalMs = 1000;

std::filesystem::path PathOfText(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string TextOfPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

QString FileNameOf(const std::filesystem::path& path) {
  return QString::fromStdString(TextOfPath(path.filename()));
}

// "hh:mm:ss" of a duration.
QString DurationText(std::uint32_t ms) {
  const std::uint32_t seconds = ms / 1000;
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

std::string SuggestedName() {
  return QDateTime::currentDateTime()
      .toString(QStringLiteral("'readouts-'yyyyMMdd-HHmmss'.csv'"))
      .toStdString();
}

}  // namespace

RecordingBar::RecordingBar(RecordingServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  BtnRecord = new QPushButton(QStringLiteral("Record…"), this);
  BtnRecord->setObjectName(QStringLiteral("BtnRecord"));
  BtnRecord->setToolTip(
      QStringLiteral("Writes every readout from now on to a CSV file, until Stop."));
  BtnStop = new QPushButton(QStringLiteral("Stop"), this);
  BtnStop->setObjectName(QStringLiteral("BtnStop"));
  LblRecording = new QLabel(this);
  LblRecording->setObjectName(QStringLiteral("LblRecording"));
  LblRecording->setTextFormat(Qt::PlainText);
  LblRecording->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(BtnRecord);
  row->addWidget(BtnStop);
  row->addWidget(LblRecording, 1);
  watch_ = new QTimer(this);
  watch_->setInterval(kWatchIntervalMs);
  connect(watch_, &QTimer::timeout, this, [this] {
    if (recording_ != nullptr) {
      CheckForFailure();
    }
    ReleaseClosed();
    ShowStatus();
  });
  connect(BtnRecord, &QPushButton::clicked, this, [this] { RecordClick(); });
  connect(BtnStop, &QPushButton::clicked, this, [this] { StopClick(); });
  ShowStatus();
}

RecordingBar::~RecordingBar() = default;

void RecordingBar::RecordClick() {
  if (recording_ != nullptr) {
    return;
  }
  // The save dialog asks before an existing file is overwritten.
  const platform::FileDialogOptions options{
      "CSV files|*.csv", "csv", true, LastRecordFolder(services_.settingsFile()), SuggestedName()};
  const std::optional<std::string> name = services_.dialogs.AskSaveFileName(options);
  if (name) {
    StartRecording(*name);
  }
}

void RecordingBar::StartRecording(const std::string& fileName) {
  const std::filesystem::path path = PathOfText(fileName);
  RememberRecordFolder(services_.settingsFile(), TextOfPath(path.parent_path()));
  std::string failure;
  recording_ = Recording::Start(path, services_.clock.TickCount(), &failure);
  if (recording_ == nullptr) {
    services_.dialogs.ShowWarning("Error", "Unable to record to " + fileName + ": " + failure);
    return;
  }
  lastPath_ = path;
  lastRows_ = 0;
  lastDurationMs_ = 0;
  watch_->start();
  ShowStatus();
}

void RecordingBar::StopClick() {
  if (recording_ != nullptr) {
    StopRecording();
  }
  ReleaseClosed();
  ShowStatus();
}

void RecordingBar::StopRecording() {
  const bool failed = recording_->Failure().has_value();
  recording_->Stop();
  closing_.push_back({std::move(recording_), failed});
}

void RecordingBar::Add(const chip::ReadoutRecord& record, std::int64_t wallMs) {
  if (recording_ != nullptr) {
    recording_->Add(record, wallMs);
    lastRows_ = recording_->Rows();
    // Unsigned arithmetic: a wrap of the tick count does no harm.
    lastDurationMs_ = record.timeMs - recording_->StartTick();
    CheckForFailure();
  }
  ReleaseClosed();
  ShowStatus();
}

void RecordingBar::CheckForFailure() {
  const std::optional<std::string> failure = recording_->Failure();
  if (!failure) {
    return;
  }
  const std::filesystem::path path = recording_->Path();
  StopRecording();
  // Not from inside the poll tick that handed the readout over: a modal box
  // there would hold the poll cycle up until it is closed.
  QTimer::singleShot(0, this, [this, path, reason = *failure] { TellFailure(path, reason); });
}

void RecordingBar::ReleaseClosed() {
  for (auto closing = closing_.begin(); closing != closing_.end();) {
    if (!closing->recording->Closed()) {
      ++closing;
      continue;
    }
    const std::optional<std::string> failure = closing->recording->Failure();
    if (failure && !closing->failureTold) {
      QTimer::singleShot(0, this, [this, path = closing->recording->Path(), reason = *failure] {
        TellFailure(path, reason);
      });
    }
    closing = closing_.erase(closing);
  }
  if (recording_ == nullptr && closing_.empty()) {
    watch_->stop();
  }
}

void RecordingBar::TellFailure(const std::filesystem::path& path, const std::string& reason) {
  services_.dialogs.ShowWarning("Error", "The recording to " + TextOfPath(path) + " stopped: " +
                                             reason + ". The rows before that are in the file.");
}

void RecordingBar::WaitUntilWritten() {
  if (recording_ != nullptr) {
    recording_->WaitUntilWritten();
  }
  for (Closing& closing : closing_) {
    closing.recording->WaitUntilClosed();
  }
}

void RecordingBar::ShowStatus() {
  BtnRecord->setEnabled(recording_ == nullptr);
  BtnStop->setEnabled(recording_ != nullptr);
  if (lastPath_.empty()) {
    LblRecording->setText(QStringLiteral("Not recording"));
    return;
  }
  const QString figures =
      QStringLiteral("%1 rows, %2").arg(lastRows_).arg(DurationText(lastDurationMs_));
  LblRecording->setText(
      recording_ != nullptr
          ? QStringLiteral("Recording to %1: %2").arg(FileNameOf(lastPath_), figures)
          : QStringLiteral("Recorded to %1: %2").arg(FileNameOf(lastPath_), figures));
  LblRecording->setToolTip(QString::fromStdString(TextOfPath(lastPath_)));
}

}  // namespace orvexa::chart
