#pragma once

#include <QWidget>

#include <optional>

#include "analysis/LinearityMeasurement.h"
#include "analysis/NoiseMeasurement.h"
#include "analysis/TimedReadout.h"
#include "lab/RunStatusText.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace orvexa::platform {
class UserDialogs;
}

namespace orvexa::lab {

class ErrorCurvePlot;
class HistogramPlot;

// The "Lab" window: how good the chip, its magnet and their mounting are,
// measured on the readouts the poll cycle makes anyway (it sends nothing of
// its own). Noise at rest over a number of readouts, or linearity while the
// magnet turns steadily, one at a time: the run with a progress bar, then
// the figures, the magnet's verdict or the reason the run gave no figures,
// the histogram and the error curve, and "Save report…" for a JSON file of
// every figure with a PNG picture of the plots beside it.
class LabWindow : public QWidget {
  Q_OBJECT

 public:
  // A window of its own over `anchor` the first time it is shown.
  LabWindow(platform::UserDialogs& dialogs, QWidget* anchor);
  ~LabWindow() override;

  // Every readout of the poll cycle, failed or not; a run takes it in.
  void AddReadout(const analysis::TimedReadout& readout);
  // Marks the window while the readout is no longer current; a run then
  // tells that it waits for readouts.
  void SetStale(bool stale);

  void NoiseClick();
  void LinearityClick();
  // Ends the run with the figures of what it has taken.
  void StopClick();
  void SaveReportClick();

  bool Running() const { return noiseRun_.has_value() || linearityRun_.has_value(); }
  // The last result of each measurement, kept until it is run again.
  const std::optional<analysis::NoiseResult>& Noise() const { return noise_; }
  const std::optional<analysis::LinearityResult>& Linearity() const { return linearity_; }

  void setVisible(bool visible) override;

  QSpinBox* SeCount = nullptr;
  QPushButton* BtnNoise = nullptr;
  QDoubleSpinBox* SeTurns = nullptr;
  // "one way" or "both ways": the turns are asked in each direction.
  QComboBox* CbDirections = nullptr;
  QPushButton* BtnLinearity = nullptr;
  QPushButton* BtnStop = nullptr;
  QProgressBar* Progress = nullptr;
  QLabel* LblRun = nullptr;
  // What a run waits for, while it does not get on.
  QLabel* LblWaiting = nullptr;
  QLabel* LblStale = nullptr;
  QLabel* LblNoiseVerdict = nullptr;
  QLabel* LblNoiseRefusal = nullptr;
  QLabel* LblNoiseFigures = nullptr;
  HistogramPlot* Histogram = nullptr;
  QLabel* LblLinearityVerdict = nullptr;
  QLabel* LblLinearityRefusal = nullptr;
  QLabel* LblLinearityFigures = nullptr;
  ErrorCurvePlot* Curve = nullptr;
  QPushButton* BtnSaveReport = nullptr;

 private:
  void CreateControls();
  QWidget* NoiseGroup();
  QWidget* LinearityGroup();
  void Start();
  void Finish();
  void ShowRun();
  void ShowNoise(const analysis::NoiseResult& result);
  void ShowLinearity(const analysis::LinearityResult& result);
  void EnableControls();

  platform::UserDialogs& dialogs_;
  QWidget* anchor_;
  std::optional<analysis::NoiseMeasurement> noiseRun_;
  std::optional<analysis::LinearityMeasurement> linearityRun_;
  ReadoutFlow flow_;
  // Where and when the run is measured.
  analysis::Provenance provenance_;
  std::optional<analysis::NoiseResult> noise_;
  std::optional<analysis::LinearityResult> linearity_;
  bool placedOnce_ = false;
};

}  // namespace orvexa::lab
