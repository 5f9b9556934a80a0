#pragma once

#include <vector>

class QCPItemStraightLine;

namespace orvexa::chart {

class ChartPlot;

// A vertical line through every plot at the time under the mouse. It lives
// on the plot's cursor layer, so moving it redraws that layer alone.
class ChartCursor {
 public:
  explicit ChartCursor(ChartPlot& plot);

  void ShowAt(double seconds);
  void Hide();
  bool Shown() const { return shown_; }
  double Seconds() const { return seconds_; }

 private:
  void Redraw();

  ChartPlot& plot_;
  std::vector<QCPItemStraightLine*> lines_;
  bool shown_ = false;
  double seconds_ = 0.0;
};

}  // namespace orvexa::chart
