#pragma once

#include <qcustomplot.h>

#include <functional>

#include "chart/ChartHistory.h"
#include "chart/TraceOutline.h"

namespace orvexa::chart {

// One value of the readouts (position, speed or AGC) drawn over time as the
// pieces of a TraceOutline, which the plot makes for each redraw. The plot
// keeps no copy of the readouts.
class TracePlot : public QCPAbstractPlottable {
  Q_OBJECT

 public:
  // `outline` gives this trace's outline for the redraw under way.
  TracePlot(std::function<const TraceOutline&()> outline, QCPAxis* timeAxis, QCPAxis* valueAxis);

  double selectTest(const QPointF& pos, bool onlySelectable,
                    QVariant* details = nullptr) const override;
  QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
  QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                         const QCPRange& inKeyRange = QCPRange()) const override;

  // What the last redraw drew.
  const TraceOutline& Outline() const { return outline_(); }

 protected:
  void draw(QCPPainter* painter) override;
  void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

 private:
  std::function<const TraceOutline&()> outline_;
  QVector<QPointF> piece_;
};

// The samples of `history` in `range` and the one either side of it, as
// indexes [first, second).
std::pair<std::size_t, std::size_t> SamplesAround(const ChartHistory& history,
                                                  const QCPRange& range);

}  // namespace orvexa::chart
