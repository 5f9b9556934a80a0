#pragma once

#include <QColor>

#include <qcustomplot.h>

#include "chart/ChartHistory.h"

namespace orvexa::chart {

// The colour of each magnet status in the band; NoReading is not drawn.
QColor BandColour(MagnetBand band);

// The magnet status over time as a coloured band under the plots, drawn
// from the history's runs. Where several runs fall on one pixel column, the
// column shows the one that needs the user's attention most, so a short
// spell out of range stays visible over a long span.
class MagnetBandPlot : public QCPAbstractPlottable {
  Q_OBJECT

 public:
  MagnetBandPlot(const ChartHistory& history, QCPAxis* timeAxis, QCPAxis* valueAxis);

  double selectTest(const QPointF& pos, bool onlySelectable,
                    QVariant* details = nullptr) const override;
  QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
  QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                         const QCPRange& inKeyRange = QCPRange()) const override;

 protected:
  void draw(QCPPainter* painter) override;
  void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

 private:
  const ChartHistory& history_;
};

}  // namespace orvexa::chart
