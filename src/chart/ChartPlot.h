#pragma once

#include <qcustomplot.h>

#include <utility>
#include <vector>

#include "chart/ChartHistory.h"
#include "chart/ChartTraces.h"

namespace orvexa::chart {

class MagnetBandPlot;
class TracePlot;

// The chart's plots: position (0 to 360 degrees), signed speed (Hz) and AGC
// (%) stacked over one time axis in wall-clock time, and the magnet status
// band under them, all drawn straight from the history. A failed readout or
// a pause in the readouts breaks the lines; the position passes 360/0
// without a line across the plot.
//
// Drawn for speed: each pixel column holds at most the extremes of the
// readouts in it, nothing is antialiased, and all is drawn into one paint
// buffer.
class ChartPlot : public QCustomPlot {
  Q_OBJECT

 public:
  explicit ChartPlot(const ChartHistory& history, QWidget* parent = nullptr);

  // The span of time shown, in seconds since 1970; every plot shows the
  // same span.
  QCPRange TimeRange() const;
  void ShowTimeRange(const QCPRange& range);
  // Labels of the time axis for a span of this length.
  void UseTimeLabelsFor(double spanSeconds);
  // Whether the time axis can be dragged and zoomed with the mouse wheel.
  void SetBrowsable(bool browsable);
  // Fits the speed axis to what is shown, puts the history's marks on the
  // plots and redraws at the next chance.
  void Redraw();
  // The traces of the redraw under way, made once for all three plots.
  const ChartTraces& Traces();

  TracePlot* PositionTrace() const { return position_; }
  TracePlot* SpeedTrace() const { return speed_; }
  TracePlot* AgcTrace() const { return agc_; }
  MagnetBandPlot* Band() const { return band_; }
  // The label of each mark shown, in order.
  QStringList MarkLabels() const;
  QCPAxis* TimeAxis() const;
  const std::vector<QCPAxisRect*>& Rects() const { return rects_; }

 signals:
  // The mouse is over the plots at this time, or left them.
  void cursorMoved(double seconds);
  void cursorLeft();

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QCPAxisRect* AddRect(const QString& label);
  TracePlot* AddTrace(QCPAxisRect* rect, TraceOutline ChartTraces::*trace, const QColor& colour);
  // Fits the speed axis to speeds up to `largest` in size: it grows at
  // once and shrinks only once it is well too large, so it stands still
  // while the speed wavers. True when it changed.
  bool FitSpeedAxis(double largest);
  // The history's marks as a line down every plot, labelled on the top one;
  // made again only when the marks changed.
  void ShowMarks();

  const ChartHistory& history_;
  std::vector<QCPAxisRect*> rects_;
  QSharedPointer<QCPAxisTickerDateTime> timeTicker_;
  TracePlot* position_ = nullptr;
  TracePlot* speed_ = nullptr;
  TracePlot* agc_ = nullptr;
  MagnetBandPlot* band_ = nullptr;
  bool syncingTime_ = false;
  ChartTraces traces_;
  std::vector<QCPAbstractItem*> markItems_;
  std::vector<QCPItemText*> markLabels_;
  // The marks the items were made for: how many, and the newest one's time.
  std::pair<std::size_t, double> shownMarks_{0, 0.0};
  // The traces were made for an earlier redraw.
  bool tracesStale_ = true;
};

}  // namespace orvexa::chart
