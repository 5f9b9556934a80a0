#pragma once

#include <qcustomplot.h>

#include "analysis/LinearityMeasurement.h"

namespace orvexa::lab {

// The error curve of a linearity run: the error of each readout against the
// fitted angle (0 to 360 degrees from the chip's absolute zero), one colour
// for each direction the magnet turned, and the error that harmonics 1 to 8
// make as a line through them.
class ErrorCurvePlot : public QCustomPlot {
  Q_OBJECT

 public:
  explicit ErrorCurvePlot(QWidget* parent = nullptr);

  // Empty axes for a result that was refused.
  void Show(const analysis::LinearityResult& result);

  QCPGraph* Rising() const { return rising_; }
  QCPGraph* Falling() const { return falling_; }
  QCPGraph* Fit() const { return fit_; }

 private:
  QCPGraph* rising_;
  QCPGraph* falling_;
  QCPGraph* fit_;
};

}  // namespace orvexa::lab
