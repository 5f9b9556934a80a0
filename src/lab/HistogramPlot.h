#pragma once

#include <qcustomplot.h>

#include "analysis/NoiseMeasurement.h"

namespace orvexa::lab {

// The histogram of a noise run: how many readouts gave each reading of the
// absolute position, in counts. Across the wrap the readings go on past
// 4095 (or below 0), so that they lie side by side.
class HistogramPlot : public QCustomPlot {
  Q_OBJECT

 public:
  explicit HistogramPlot(QWidget* parent = nullptr);

  void Show(const analysis::NoiseResult& result);

  QCPBars* Bars() const { return bars_; }

 private:
  QCPBars* bars_;
};

}  // namespace orvexa::lab
