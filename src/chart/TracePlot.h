#pragma once

#include <qcustomplot.h>

#include "ChartHistory.h"
#include "TraceOutline.h"

namespace orvexa::chart {

// One value of the history (position, speed or AGC) drawn over time as the
// pieces of a TraceOutline, straight from the history: the plot keeps no
// copy of the readouts.
class TracePlot : public QCPAbstractPlottable {
  Q_OBJECT

 public:
  TracePlot(const ChartHistory& history, TraceOutline::Value value, bool wraps, QCPAxis* timeAxis,
            QCPAxis* valueAxis);

  double selectTest(const QPointF& pos, bool onlySelectable,
                    QVariant* details = nullptr) const override;
  QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
  QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                         const QCPRange& inKeyRange = QCPRange()) const override;

  // What the last drawing drew, for tests.
  const TraceOutline& Outline() const { return outline_; }

 protected:
  void draw(QCPPainter* painter) override;
  void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

 private:
  const ChartHistory& history_;
  TraceOutline::Value value_;
  bool wraps_;
  TraceOutline outline_;
  QVector<QPointF> piece_;
};

// The samples of `history` in `range` and the one either side of it, as
// indexes [first, second).
std::pair<std::size_t, std::size_t> SamplesAround(const ChartHistory& history,
                                                  const QCPRange& range);

}  // namespace orvexa::chart
