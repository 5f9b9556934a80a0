/*
 * Draws a linearity result as dots for the measured errors, split by direction of travel, with the
 * fitted harmonics as a line over them. The constructor sets up the three graphs and the axes
 * once; each Show then replaces all their data and rescales the error axis.
 */
#include "lab/ErrorCurvePlot.h"

#include <algorithm>
#include <cmath>

namespace orvexa::lab {

namespace {

constexpr double kFullTurn = 360.0;
constexpr int kFitPoints = 721;  // every half degree
// The error axis never narrower than this, so that an exact chip's curve
// does not fill the plot with the cut to whole counts.
constexpr double kLeastErrorSpan = 0.1;

// The plot owns the graph it returns; callers keep a plain pointer.
QCPGraph* DotGraph(QCustomPlot& plot, const QColor& colour, const QString& name) {
  QCPGraph* graph = plot.addGraph();
  graph->setName(name);
  graph->setLineStyle(QCPGraph::lsNone);
  graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, colour, colour, 3));
  graph->setPen(QPen(colour));
  return graph;
}

}  // namespace

ErrorCurvePlot::ErrorCurvePlot(QWidget* parent) : QCustomPlot(parent) {
  rising_ = DotGraph(*this, QColor(31, 119, 180), QStringLiteral("position rising"));
  falling_ = DotGraph(*this, QColor(214, 39, 40), QStringLiteral("position falling"));
  fit_ = addGraph();
  fit_->setName(QStringLiteral("harmonics 1 to 8"));
  fit_->setPen(QPen(Qt::black, 1.5));
  xAxis->setLabel(QStringLiteral("Angle from the absolute zero (°)"));
  yAxis->setLabel(QStringLiteral("Error (°)"));
  xAxis->setRange(0.0, kFullTurn);
  QSharedPointer<QCPAxisTickerFixed> ticker(new QCPAxisTickerFixed);
  ticker->setTickStep(45.0);
  xAxis->setTicker(ticker);
  yAxis->setRange(-kLeastErrorSpan / 2, kLeastErrorSpan / 2);
  legend->setVisible(true);
  legend->setFont(QFont(font().family(), 8));
  axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
}

void ErrorCurvePlot::Show(const analysis::LinearityResult& result) {
  QVector<double> risingAngles, risingErrors, fallingAngles, fallingErrors;
  // Both start at zero, so the zero-error line stays in view even when all errors have one sign.
  double low = 0.0;
  double high = 0.0;
  for (const analysis::ErrorPoint& point : result.errorCurve) {
    // A direction of zero counts as rising.
    QVector<double>& angles = point.direction < 0 ? fallingAngles : risingAngles;
    QVector<double>& errors = point.direction < 0 ? fallingErrors : risingErrors;
    angles.push_back(point.angleDegrees);
    errors.push_back(point.errorDegrees);
    low = std::min(low, point.errorDegrees);
    high = std::max(high, point.errorDegrees);
  }
  rising_->setData(risingAngles, risingErrors);
  falling_->setData(fallingAngles, fallingErrors);

  QVector<double> fitAngles, fitErrors;
  // A refused result leaves both vectors empty, which clears the line of an earlier result.
  if (!result.Refused()) {
    for (int i = 0; i < kFitPoints; ++i) {
      // Dividing by one less than the number of points puts a point at both ends: i = 0 gives 0°
      // and i = 720 gives 360°.
      const double angle = kFullTurn * i / (kFitPoints - 1);
      fitAngles.push_back(angle);
      fitErrors.push_back(analysis::ErrorAt(result.harmonics, angle));
    }
  }
  fit_->setData(fitAngles, fitErrors);

  const double middle = (low + high) / 2;
  // Half the span plus a tenth as margin. Errors from -0.02 to 0.04 span less than the least 0.1,
  // so half is 0.055 and the axis runs from -0.045 to 0.065 around the middle, 0.01. Only measured
  // points count here, not the fit.
  const double half = std::max(high - low, kLeastErrorSpan) / 2 * 1.1;
  yAxis->setRange(middle - half, middle + half);
  // Queued, so several calls before the event loop runs again cost one redraw.
  replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace orvexa::lab
