#include "panel/LayeredImageView.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "widgets/StaleLook.h"

namespace orvexa::panel {
namespace {

// Labels are sized as on a 96 dpi screen, whatever resolution a picture file
// records, so that a point size always gives the same pixel size.
constexpr int kScreenDotsPerMeter = 3780;
// A layer's area is cut into pieces about as long as it is wide, at most
// this many: few rectangles to paint and send, little dial among them.
constexpr int kMostAreaPieces = 16;
// A small repaint is painted in bands of this many rows. The raster engine
// hands a blend of more than about a hundred spans to its worker threads;
// for a needle's few thousand pixels, waking them and waiting for them costs
// more than the blend itself. A band of the needle's area stays below that.
constexpr int kBandRows = 24;

// Whether a repaint of `area` in a widget of `size` is a needle's small one.
bool IsSmallRepaint(const QRegion& area, QSize size) {
  const QRect bounds = area.boundingRect();
  return static_cast<qint64>(bounds.width()) * bounds.height() * 4 <
         static_cast<qint64>(size.width()) * size.height();
}

}  // namespace

LayeredImageView::LayeredImageView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);  // moves are reported without a button held too
  setAttribute(Qt::WA_OpaquePaintEvent);
}

LayeredImageView::~LayeredImageView() = default;

void LayeredImageView::setPicture(const QImage& picture) {
  // Painting needs a 32-bit picture; indexed BMPs and the like are converted.
  picture_ = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                               : QImage::Format_RGB32);
  if (!picture_.isNull()) {
    picture_.setDotsPerMeterX(kScreenDotsPerMeter);
    picture_.setDotsPerMeterY(kScreenDotsPerMeter);
  }
  scaled_ = QImage();
  update();
}

void LayeredImageView::drawText(QPoint topLeft, const QString& text, int pointSize) {
  if (picture_.isNull()) {
    return;
  }
  QPainter painter(&picture_);
  QFont font = painter.font();
  font.setPointSize(pointSize);
  painter.setFont(font);
  const int ascent = QFontMetrics(font, &picture_).ascent();
  painter.drawText(topLeft + QPoint(0, ascent), text);
  painter.end();
  scaled_ = QImage();
  update(pictureRect());
}

RotatingBitmapLayer* LayeredImageView::addRotatingLayer() {
  layers_.push_back(std::unique_ptr<RotatingBitmapLayer>(new RotatingBitmapLayer(*this)));
  return layers_.back().get();
}

QRect LayeredImageView::pictureRect() const {
  if (picture_.isNull() || width() <= 0 || height() <= 0) {
    return {};
  }
  const QSize fitted = picture_.size().scaled(size(), Qt::KeepAspectRatio);
  return {QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted};
}

QTransform LayeredImageView::pictureToWidget() const {
  const QRect target = pictureRect();
  if (target.isEmpty()) {
    return {};
  }
  QTransform transform = QTransform::fromTranslate(target.x(), target.y());
  transform.scale(static_cast<double>(target.width()) / picture_.width(),
                  static_cast<double>(target.height()) / picture_.height());
  return transform;
}

QRect LayeredImageView::widgetBoundsOf(const RotatingBitmapLayer& layer) const {
  const QRectF bounds = pictureToWidget().mapRect(layer.pictureBounds());
  if (bounds.isEmpty()) {
    return {};
  }
  // One pixel more on each side for the smooth resampling's spill.
  return bounds.toAlignedRect().adjusted(-1, -1, 1, 1);
}

QRegion LayeredImageView::widgetAreaOf(const RotatingBitmapLayer& layer) const {
  const QRectF drawn = layer.drawnRect();
  if (drawn.isEmpty() || pictureRect().isEmpty()) {
    return {};
  }
  const QTransform toWidget = layer.toPicture() * pictureToWidget();
  const auto& memo = layer.areaMemo_;
  if (memo && memo->drawn == drawn && memo->toWidget == toWidget) {
    return memo->area;
  }
  const bool wide = drawn.width() >= drawn.height();
  const double length = wide ? drawn.width() : drawn.height();
  const double thickness = wide ? drawn.height() : drawn.width();
  const int pieces =
      std::clamp(static_cast<int>(std::ceil(length / thickness)), 1, kMostAreaPieces);
  const double step = length / pieces;
  QRegion area;
  for (int i = 0; i < pieces; ++i) {
    const QRectF piece = wide ? QRectF(drawn.left() + i * step, drawn.top(), step, drawn.height())
                              : QRectF(drawn.left(), drawn.top() + i * step, drawn.width(), step);
    // One pixel more on each side for the smooth resampling's spill.
    area += toWidget.mapRect(piece).toAlignedRect().adjusted(-1, -1, 1, 1);
  }
  layer.areaMemo_ = RotatingBitmapLayer::AreaMemo{drawn, toWidget, area};
  return area;
}

const QImage& LayeredImageView::scaledPicture(QSize size) {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size) * ratio).toSize();
  if (scaled_.isNull() || scaled_.size() != pixels) {
    scaled_ = picture_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled_.setDevicePixelRatio(ratio);
  }
  return scaled_;
}

void LayeredImageView::setGreyed(bool greyed) {
  if (greyed == greyed_) {
    return;
  }
  greyed_ = greyed;
  update();
}

void LayeredImageView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (!greyed_) {
    const QRegion& area = event->region();
    if (!IsSmallRepaint(area, size())) {
      paintContent(painter, event->rect());
      return;
    }
    const QRect bounds = area.boundingRect();
    for (int top = bounds.top(); top <= bounds.bottom(); top += kBandRows) {
      const QRegion band = area.intersected(QRect(bounds.left(), top, bounds.width(), kBandRows));
      if (band.isEmpty()) {
        continue;
      }
      painter.setClipRegion(band);
      paintContent(painter, band.boundingRect());
    }
    return;
  }
  // While greyed no fresh value moves the needles, so the few paints of that
  // time can afford to draw the whole view off screen and grey it.
  const qreal ratio = devicePixelRatioF();
  QImage content((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  content.setDevicePixelRatio(ratio);
  QPainter offscreen(&content);
  paintContent(offscreen, rect());
  offscreen.end();
  painter.drawImage(QPoint(0, 0), widgets::Greyed(content));
}

void LayeredImageView::paintContent(QPainter& painter, const QRect& area) {
  const QRect target = pictureRect();
  const QRegion around = QRegion(area).subtracted(target);
  for (const QRect& part : around) {
    painter.fillRect(part, palette().color(QPalette::Dark));
  }
  if (target.isEmpty()) {
    return;
  }
  if (picture_.hasAlphaChannel()) {
    painter.fillRect(target, palette().color(QPalette::Dark));
  }
  painter.drawImage(target.topLeft(), scaledPicture(target.size()));
  const QTransform toWidget = pictureToWidget();
  for (const auto& layer : layers_) {
    layer->draw(painter, toWidget);
  }
}

void LayeredImageView::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  emit mouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void LayeredImageView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  emit mouseMove(event->modifiers(), at.x(), at.y());
}

}  // namespace orvexa::panel
