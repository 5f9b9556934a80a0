#pragma once

#include <vector>

class QWidget;

namespace orvexa::chart {

class ChartPlot;

// A vertical line through every plot at the time under the mouse. The
// lines are thin widgets over the plot, so moving them repaints only the
// pixels they leave and enter, never the plots.
class ChartCursor {
 public:
  explicit ChartCursor(ChartPlot& plot);

  void ShowAt(double seconds);
  void Hide();
  bool Shown() const { return shown_; }
  double Seconds() const { return seconds_; }

 private:
  ChartPlot& plot_;
  std::vector<QWidget*> lines_;
  bool shown_ = false;
  double seconds_ = 0.0;
};

}  // namespace orvexa::chart
