/*
 * Takes in each readout, keeps it, passes it to the recording, and shows it in the value label and
 * the plots. AddReadout converts the tick to wall-clock time, stores the sample in history_, hands
 * the record to the recording bar, then updates the label and the time range. FollowNewest is the
 * shared path that moves the plots on, and it does nothing while the window is hidden; showEvent
 * catches up afterwards. While the cursor is shown the label belongs to it, otherwise to the
 * newest sample. Pausing stops only the following, not the storing or the recording.
 */
#include "chart/ChartWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "chart/ChartCursor.h"
#include "chart/ChartPlot.h"
#include "chart/MagnetBandPlot.h"
#include "chart/ValuesText.h"
#include "lab/LabWindow.h"
#include "platform/Clock.h"
#include "widgets/FirstPlacement.h"
#include "widgets/StaleLook.h"

namespace orvexa::chart {

namespace {

constexpr int kDesignWidth = 650;
constexpr int kDesignHeight = 600;
// At 20 readouts a second, what the plots show lags the newest readout by
// at most a quarter of a second.
constexpr int kMostUndrawnReadouts = 5;
// A readout this near the cursor still counts as under it. On an axis 600 pixels wide showing 3600
// s, three pixels are 18 s; at 60 s they are only 0.3 s.
constexpr double kCursorReachPixels = 3.0;

// Whole units only, as the division drops the rest: 600 gives "10 min", but 90 would read "1 min".
QString SpanText(int seconds) {
  return seconds < 60     ? QStringLiteral("%1 s").arg(seconds)
         : seconds < 3600 ? QStringLiteral("%1 min").arg(seconds / 60)
                          : QStringLiteral("%1 h").arg(seconds / 3600);
}

// The colours of the band, each with its status.
QString BandKeyText() {
  QString key = QStringLiteral("Magnet status: ");
  for (const MagnetBand band :
       {MagnetBand::InRange, MagnetBand::TooFar, MagnetBand::TooClose, MagnetBand::Error}) {
    // The two-argument arg() fills both places in one pass, so a percent sign in the status text
    // is not taken for a place. The text goes in with its size, so it need not end in a null.
    key += QStringLiteral("<span style=\"color:%1\">&#9632;</span>&nbsp;%2&nbsp;&nbsp; ")
               .arg(BandColour(band).name(),
                    QString::fromUtf8(BandText(band).data(),
                                      static_cast<qsizetype>(BandText(band).size())));
  }
  return key + QStringLiteral("gap: no readout");
}

}  // namespace

// clock_ and labDialogs_ are taken from services.recording here, before the body moves that struct
// on to CreateControls.
ChartWindow::ChartWindow(ChartServices services, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window),
      mainWindow_(mainWindow),
      clock_(services.recording.clock),
      labDialogs_(services.recording.dialogs),
      timeline_(std::move(services.wallClock)) {
  setObjectName(QStringLiteral("Chart"));
  setWindowTitle(QStringLiteral("Chart"));
  CreateControls(std::move(services.recording));
  resize(kDesignWidth, kDesignHeight);
}

// Defined here, where ChartCursor is a complete type, as the unique_ptr needs it. cursor_ goes
// before the QWidget base deletes the child Plot it refers to.
ChartWindow::~ChartWindow() = default;

void ChartWindow::CreateControls(RecordingServices recording) {
  CbSpan = new QComboBox(this);
  CbSpan->setObjectName(QStringLiteral("CbSpan"));
  for (const int span : kSpans) {
    // The seconds travel as the item's data; SpanSeconds and SetSpanSeconds work on these and
    // never on the text.
    CbSpan->addItem(SpanText(span), span);
  }
  // Index 1 of kSpans is 60 s. No signal is connected yet, so SpanChanged cannot run before Plot
  // exists.
  CbSpan->setCurrentIndex(1);
  CbSpan->setToolTip(QStringLiteral("The span of time the plots show."));
  BtnPause = new QPushButton(QStringLiteral("Pause"), this);
  BtnPause->setObjectName(QStringLiteral("BtnPause"));
  BtnPause->setCheckable(true);
  BtnPause->setToolTip(QStringLiteral(
      "Stops the plots; the readouts go on being kept. While paused, drag the time axis and "
      "turn the mouse wheel to zoom."));
  LblStale = widgets::NewStaleMark(this);

  tools_ = new QHBoxLayout;
  tools_->addWidget(new QLabel(QStringLiteral("Span"), this));
  tools_->addWidget(CbSpan);
  tools_->addWidget(BtnPause);
  BtnLab = new QPushButton(QStringLiteral("&Lab…"), this);
  BtnLab->setObjectName(QStringLiteral("BtnLab"));
  BtnLab->setToolTip(QStringLiteral(
      "Measures the noise at rest and the linearity of a steadily turning magnet on these "
      "readouts."));
  tools_->addWidget(BtnLab);
  tools_->addStretch(1);
  tools_->addWidget(LblStale);

  LblValues = new QLabel(this);
  LblValues->setObjectName(QStringLiteral("LblValues"));
  LblValues->setTextFormat(Qt::PlainText);
  // Its text changes with every readout: its width must not lay the window
  // out again each time, nor hold it wide.
  LblValues->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  LblValues->setToolTip(QStringLiteral(
      "The values under the mouse, or else the newest ones. The chip gives the speed without "
      "its sign: the sign shown is the direction the position moved since the readout before, "
      "told apart with the speed's size. Where that cannot tell (a magnet turning about a "
      "whole number of half turns between readouts, or faster than some 30 turns a second), "
      "the sign stays as it was."));
  Plot = new ChartPlot(history_, this);
  Plot->setObjectName(QStringLiteral("Plot"));
  cursor_ = std::make_unique<ChartCursor>(*Plot);
  LblBandKey = new QLabel(BandKeyText(), this);
  LblBandKey->setObjectName(QStringLiteral("LblBandKey"));
  LblBandKey->setTextFormat(Qt::RichText);
  LblBandKey->setWordWrap(true);  // so that it does not hold the window wide
  Recording = new RecordingBar(std::move(recording), this);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools_);
  layout->addWidget(LblValues);
  layout->addWidget(Plot, 1);
  layout->addWidget(LblBandKey);
  layout->addWidget(Recording);

  connect(CbSpan, &QComboBox::currentIndexChanged, this, [this] { SpanChanged(); });
  connect(BtnPause, &QPushButton::toggled, this, [this](bool paused) { PauseToggled(paused); });
  connect(Plot, &ChartPlot::cursorMoved, this, [this](double seconds) { CursorMoved(seconds); });
  connect(BtnLab, &QPushButton::clicked, this, [this] { ShowLab(); });
  connect(Plot, &ChartPlot::cursorLeft, this, [this] { CursorLeft(); });
  // The starting span was chosen before the signals were connected, so the labels are set here by
  // hand.
  Plot->UseTimeLabelsFor(SpanSeconds());
  ShowValuesOf(nullptr);
}

int ChartWindow::SpanSeconds() const {
  return CbSpan->currentData().toInt();
}

// A new span reaches the plots through the combo box's signal and SpanChanged; choosing the span
// already shown sends no signal. findData gives -1 for a value not in the list.
void ChartWindow::SetSpanSeconds(int seconds) {
  const int index = CbSpan->findData(seconds);
  if (index >= 0) {
    CbSpan->setCurrentIndex(index);
  }
}

bool ChartWindow::Paused() const {
  return BtnPause->isChecked();
}

void ChartWindow::AddReadout(const chip::ReadoutRecord& record) {
  const std::int64_t wallMs = timeline_.WallMs(record.timeMs);
  const ChartSample& sample = history_.Add(record, static_cast<double>(wallMs) / 1000.0);
  Recording->Add(record, wallMs);
  // Hidden, the window spends nothing on texts nobody sees; it catches up
  // when shown.
  if (isVisible() && !cursor_->Shown()) {
    // With the cursor shown the label is left alone here; FollowNewest refreshes it for the
    // cursor's place.
    ShowValuesOf(&sample);
  }
  if (!Paused()) {
    FollowNewest(false);
  }
}

// Nothing is passed on until the Lab window has first been opened, so readouts from before that do
// not reach it this way.
void ChartWindow::AddReadout(const chip::ReadoutRecord& record,
                             const analysis::TimedReadout& timed) {
  AddReadout(record);
  if (Lab != nullptr) {
    Lab->AddReadout(timed);
  }
}

std::pair<std::uint32_t, std::int64_t> ChartWindow::Now() {
  // One tick serves for both values, so the pair always describes the same moment.
  const std::uint32_t tick = clock_.TickCount();
  return {tick, timeline_.WallMs(tick)};
}

void ChartWindow::NoReadouts(std::string_view why) {
  // Every tick without a readout tells it; only a change is worth noting.
  if (!Recording->Recording() || Recording->NoReadoutReason() == why) {
    return;
  }
  const auto [tick, wallMs] = Now();
  Recording->NoReadouts(why, tick, wallMs);
}

void ChartWindow::ReadoutsResumed(std::string_view how) {
  const auto [tick, wallMs] = Now();
  Recording->ReadoutsResumed(how, tick, wallMs);
}

void ChartWindow::MarkChange(const std::string& label) {
  const auto [tick, wallMs] = Now();
  history_.AddMark(static_cast<double>(wallMs) / 1000.0, label);
  Recording->Note(label, tick, wallMs);
  if (!Paused()) {
    // Forced, because a mark changes the picture without moving the newest readout, which the
    // pixel test would not notice. When paused, only a redraw is done, so the range being browsed
    // stays put.
    FollowNewest();
  } else if (isVisible()) {
    Plot->Redraw();
  }
}

void ChartWindow::ShowLab() {
  if (Lab == nullptr) {
    Lab = new lab::LabWindow(labDialogs_, this);
    // SetStale skips a Lab window that does not exist yet, so the state kept in stale_ is handed
    // over on creation.
    Lab->SetStale(stale_);
  }
  Lab->show();
  Lab->raise();
  Lab->activateWindow();
}

void ChartWindow::FollowNewest(bool redraw) {
  if (!isVisible() || history_.Samples().empty()) {
    return;
  }
  const double newest = history_.Samples().back().seconds;
  Plot->ShowTimeRange(QCPRange(newest - SpanSeconds(), newest));
  if (cursor_->Shown()) {
    // The range has to be set first: the mouse's fixed pixel then maps to a new time, and the
    // cursor and values follow it.
    CursorMoved(Plot->TimeAxis()->pixelToCoord(cursorPixel_));
  }
  // A readout that moves the plots by less than a pixel changes next to
  // nothing on the screen; it waits for the next one that does, or for a
  // few more readouts.
  ++undrawnReadouts_;
  // On an axis 600 pixels wide showing 60 s, a readout every 0.05 s moves the plots half a pixel,
  // so about every second one draws. At 3600 s it moves them under 0.01 pixel, and the count of
  // five decides instead.
  const double pixelsMoved =
      (newest - drawnNewest_) / SpanSeconds() * Plot->TimeAxis()->axisRect()->width();
  if (redraw || pixelsMoved >= 1.0 || undrawnReadouts_ >= kMostUndrawnReadouts) {
    drawnNewest_ = newest;
    undrawnReadouts_ = 0;
    Plot->Redraw();
  }
}

void ChartWindow::SpanChanged() {
  Plot->UseTimeLabelsFor(SpanSeconds());
  if (Paused()) {
    // Paused, the right edge stays and the left one moves: a view ending at 100 s becomes 90 to
    // 100 s for a span of 10 s, whatever the zoom was.
    const double end = Plot->TimeRange().upper;
    Plot->ShowTimeRange(QCPRange(end - SpanSeconds(), end));
    Plot->Redraw();
  } else {
    FollowNewest();
  }
}

// Dragging and zooming are allowed only while paused, as following would overwrite the range at
// the next readout. Resuming drops the browsed range and jumps to the newest span.
void ChartWindow::PauseToggled(bool paused) {
  Plot->SetBrowsable(paused);
  if (!paused) {
    FollowNewest();
  }
}

void ChartWindow::SetStale(bool stale) {
  stale_ = stale;
  LblStale->setVisible(stale);
  if (Lab != nullptr) {
    Lab->SetStale(stale);
  }
  // Only the text colour is changed in a copy of the label's palette; the normal colour is read
  // back from the window's own palette.
  QPalette palette = LblValues->palette();
  palette.setColor(QPalette::WindowText, stale ? widgets::StaleTextColour()
                                               : this->palette().color(QPalette::WindowText));
  LblValues->setPalette(palette);
}

void ChartWindow::ShowValuesOf(const ChartSample* sample) {
  LblValues->setText(sample != nullptr ? ValuesText(*sample) : QStringLiteral("No readout yet"));
}

// Runs for mouse moves and, through FollowNewest, for each step of the plots under a resting
// mouse. The width is taken as at least 1, so an axis without a size does not divide by zero.
void ChartWindow::CursorMoved(double seconds) {
  cursorPixel_ = Plot->TimeAxis()->coordToPixel(seconds);
  cursor_->ShowAt(seconds);
  // Nearer than a pause in the readouts, or a few pixels on a long span.
  const double reach =
      std::max(ChartHistory::kGapSeconds, kCursorReachPixels * Plot->TimeRange().size() /
                                              std::max(1, Plot->TimeAxis()->axisRect()->width()));
  const ChartSample* nearest = history_.Nearest(seconds);
  if (nearest != nullptr && std::abs(nearest->seconds - seconds) <= reach) {
    ShowValuesOf(nearest);
  } else {
    LblValues->setText(NoReadoutText(seconds));
  }
}

void ChartWindow::CursorLeft() {
  // Hidden first, so that AddReadout sees no cursor and writes the label again from the next
  // readout on.
  cursor_->Hide();
  ShowNewestValues();
}

void ChartWindow::ShowNewestValues() {
  ShowValuesOf(history_.Samples().empty() ? nullptr : &history_.Samples().back());
}

// Placed before the base class shows the window, so it does not appear elsewhere and then jump.
// Later calls leave the position alone.
void ChartWindow::setVisible(bool visible) {
  if (visible && !placedOnce_) {
    placedOnce_ = true;
    widgets::PlaceOverAnchorOnScreen(*this, mainWindow_);
  }
  QWidget::setVisible(visible);
}

// Qt already counts the widget as visible when this event arrives, so FollowNewest passes its
// visibility check.
void ChartWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!cursor_->Shown()) {
    ShowNewestValues();
  }
  // Hidden, the plots were not drawn; they catch up now.
  if (Paused()) {
    Plot->Redraw();
  } else {
    FollowNewest();
  }
}

}  // namespace orvexa::chart
