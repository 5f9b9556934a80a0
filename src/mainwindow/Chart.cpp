// The Chart window: made with the main window, shown and hidden by "Show
// Chart", fed every readout of the poll cycle and of "Refresh ", and greyed
// with every other view of the readout.
#include <QCheckBox>

#include "analysis/TimedReadout.h"
#include "chart/ChartWindow.h"
#include "chip/ReadoutRecord.h"
#include "mainwindow/USBtoOrvexa_Main.h"
#include "platform/Clock.h"

namespace orvexa::mainwindow {

void TForm1::CreateChart() {
  chart::RecordingServices recording{services_.clock, dialogs_,
                                     [this] { return link_.Settings().Path(); }};
  recording.linkCapture = services_.linkCapture;
  Chart = new chart::ChartWindow({std::move(recording)}, this);
  connect(this, &TForm1::ReadoutStaleChanged, Chart, &chart::ChartWindow::SetStale);
  Chart->SetStale(readoutStale_);
}

void TForm1::cbChartClick() {
  Chart->setVisible(cbChart->isChecked());
  if (cbChart->isChecked()) {
    // The first showing places the window over this one; this moves it to
    // its stored place and size.
    ApplyChartPlace();
  }
}

void TForm1::FeedChart(const chip::ReadoutRecord& record, const analysis::TimedReadout& timed) {
  Chart->AddReadout(record, timed);
}

}  // namespace orvexa::mainwindow
