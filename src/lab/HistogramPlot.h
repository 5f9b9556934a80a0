#pragma once

#include <qcustomplot.h>

#include "analysis/NoiseMeasurement.h"

namespace orvexa::lab {

// The histogram of a noise run: how many readouts gave each reading of the
// absolute position, in counts. 4095 and 0 are neighbours: across the wrap
// the bars lie side by side, and the axis is labelled as the chip reads.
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
