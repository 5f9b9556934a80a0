#include "widgets/StaleLook.h"

#include <QLabel>
#include <QPainter>

namespace orvexa::widgets {

namespace {

// How much white lies over the grey picture: enough to read as inactive,
// little enough to keep the drawing legible.
constexpr double kWhiteWash = 0.45;

}  // namespace

QColor StaleTextColour() {
  return QColor(150, 150, 150);
}

QImage Greyed(const QImage& image) {
  QImage greyed = image.convertToFormat(QImage::Format_Grayscale8)
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  greyed.setDevicePixelRatio(image.devicePixelRatio());
  QPainter painter(&greyed);
  painter.setOpacity(kWhiteWash);
  painter.fillRect(QRect(QPoint(0, 0), greyed.size()), Qt::white);
  return greyed;
}

QLabel* NewStaleMark(QWidget* parent) {
  auto* label = new QLabel(QStringLiteral(" Readout not current "), parent);
  label->setObjectName(QStringLiteral("LblStale"));
  label->setAutoFillBackground(true);
  QPalette mark = label->palette();
  mark.setColor(QPalette::Window, StaleTextColour());
  mark.setColor(QPalette::WindowText, Qt::white);
  label->setPalette(mark);
  label->hide();
  return label;
}

}  // namespace orvexa::widgets
