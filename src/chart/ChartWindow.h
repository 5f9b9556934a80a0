#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "chart/ChartHistory.h"
#include "chart/ReadoutTimeline.h"
#include "chart/RecordingBar.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace orvexa::platform {
class Clock;
class UserDialogs;
}  // namespace orvexa::platform
namespace orvexa::analysis {
struct TimedReadout;
}
namespace orvexa::lab {
class LabWindow;
}

namespace orvexa::chart {

class ChartCursor;
class ChartPlot;

// What the Chart window works with; all of it lives for the whole run.
struct ChartServices {
  RecordingServices recording;
  WallClock wallClock = SystemWallClockMs;
};

// The "Chart" window: position, signed speed and AGC over time, with the
// magnet status as a band under them, and the recording of the readouts to
// a CSV file. It is fed every readout the poll cycle makes, shown or not,
// and keeps the last hour of them. A window of its own over the main window,
// made hidden at start-up and kept for the whole run.
class ChartWindow : public QWidget {
  Q_OBJECT

 public:
  // The spans the time axis can show, in seconds; 1 min at start.
  static constexpr std::array<int, 4> kSpans{10, 60, 600, 3600};

  ChartWindow(ChartServices services, QWidget* mainWindow);
  ~ChartWindow() override;

  // One readout, successful or failed, stamped with the program's tick
  // count in `record.timeMs`.
  void AddReadout(const chip::ReadoutRecord& record);
  // The same readout also as the Lab window measures it: its registers and
  // the high-resolution time its request went out.
  void AddReadout(const chip::ReadoutRecord& record, const analysis::TimedReadout& timed);

  // The poll cycle makes no readout, for the reason `why` ("the box is
  // unplugged"); told at every tick without one. A recording notes it and
  // its bar says so until the next readout.
  void NoReadouts(std::string_view why);
  // The readout was made to run again on its own, as `how` tells.
  void ReadoutsResumed(std::string_view how);
  // Something changed under the readouts (another box taken): a line with
  // `label` across the plots, which do not join the readouts either side of
  // it, and a note in the recording.
  void MarkChange(const std::string& label);

  // Greys the newest values and shows a mark while the readout is no longer
  // current.
  void SetStale(bool stale);
  bool Stale() const { return stale_; }

  // The span shown, and whether the plots are paused.
  int SpanSeconds() const;
  // Shows one of kSpans; any other value changes nothing.
  void SetSpanSeconds(int seconds);
  bool Paused() const;
  const ChartHistory& History() const { return history_; }
  const ChartCursor& Cursor() const { return *cursor_; }

  // The first time it is shown the window lies over the main window, wholly
  // on that window's screen; afterwards it stays where it was placed.
  void setVisible(bool visible) override;

  QComboBox* CbSpan = nullptr;
  QPushButton* BtnPause = nullptr;
  QLabel* LblStale = nullptr;
  QLabel* LblValues = nullptr;
  ChartPlot* Plot = nullptr;
  QLabel* LblBandKey = nullptr;
  RecordingBar* Recording = nullptr;
  QPushButton* BtnLab = nullptr;
  // Made when "Lab…" first opens it, then kept as long as this window.
  lab::LabWindow* Lab = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CreateControls(RecordingServices recording);
  void SpanChanged();
  void PauseToggled(bool paused);
  // The span ending with the newest readout, redrawn when it can be seen:
  // with `redraw` always, else when the readouts moved it far enough.
  void FollowNewest(bool redraw = true);
  void ShowValuesOf(const ChartSample* sample);
  void ShowNewestValues();
  void CursorMoved(double seconds);
  void CursorLeft();
  void ShowLab();

  // The tick count and wall-clock time of now, for what is noted between
  // readouts.
  std::pair<std::uint32_t, std::int64_t> Now();

  QWidget* mainWindow_;
  platform::Clock& clock_;
  platform::UserDialogs& labDialogs_;
  ReadoutTimeline timeline_;
  ChartHistory history_;
  std::unique_ptr<ChartCursor> cursor_;
  // The row of tools over the plots; further tools join it at its end.
  QHBoxLayout* tools_ = nullptr;
  // Where the mouse is over the plots, in pixels, while the cursor is shown:
  // the cursor stays there while the plots move on under it.
  double cursorPixel_ = 0.0;
  // The newest readout when the plots were last drawn following the
  // readouts, and how many came since.
  double drawnNewest_ = 0.0;
  int undrawnReadouts_ = 0;
  bool stale_ = false;
  bool placedOnce_ = false;
};

}  // namespace orvexa::chart
