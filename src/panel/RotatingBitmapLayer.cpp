/*
 * Holds a turned bitmap over the view's picture and has the view repaint just what a change
 * touches. Except for setVisible, the setters hand their assignment to change(), which takes the
 * layer's area before and after it. setBitmap also derives framed_, which draw() paints, and
 * opaqueRect_, from which drawnRect() starts, so these two must follow bitmap_. Drawing and bounds
 * both go through toPicture().
 */
#include "panel/RotatingBitmapLayer.h"

#include <QPainter>
#include <algorithm>

#include "panel/LayeredImageView.h"

namespace orvexa::panel {
namespace {

constexpr QRgb kWhite = 0x00FFFFFF;

QImage Framed(const QImage& bitmap) {
  if (bitmap.isNull()) {
    return {};
  }
  QImage framed(bitmap.width() + 2, bitmap.height() + 2, QImage::Format_ARGB32_Premultiplied);
  framed.fill(Qt::transparent);
  QPainter painter(&framed);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(1, 1, bitmap);
  return framed;
}

// The bounds of the pixels with some opacity, of a premultiplied bitmap.
QRect OpaqueRect(const QImage& bitmap) {
  // The bounds start inverted, so the first visible pixel sets all four, and a right still at -1
  // means there was none. Corners are inclusive: a single pixel at (3, 4) gives a 1 x 1 rectangle.
  int left = bitmap.width();
  int right = -1;
  int top = bitmap.height();
  int bottom = -1;
  for (int y = 0; y < bitmap.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(bitmap.constScanLine(y));
    for (int x = 0; x < bitmap.width(); ++x) {
      if (qAlpha(line[x]) != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = y;
      }
    }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

QImage WithWhiteTransparent(const QImage& bitmap) {
  // Without premultiplying, white is recognised at any opacity: half-transparent white is
  // 0x80FFFFFF here but 0x80808080 when premultiplied, which the test below would miss.
  QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
  const int w = image.width();
  const int h = image.height();
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const bool borderRow = y == 0 || y == h - 1;
    for (int x = 0; x < w; ++x) {
      if (borderRow || x == 0 || x == w - 1) {
        line[x] = 0xFFFFFFFF;
      }
      if ((line[x] & kWhite) == kWhite) {
        line[x] = 0;
      }
    }
  }
  return image;
}

// `apply` has to run between the two measurements, because the view measures the layer as it
// stands. For an invisible layer both regions are empty: the value is stored and nothing is
// repainted.
template <typename Apply>
void RotatingBitmapLayer::change(Apply&& apply) {
  // A hidden view is painted whole when it is shown again, and the readout
  // turns the needles of a hidden panel 20 times a second: no areas to find.
  if (!view_.isVisible()) {
    apply();
    return;
  }
  const QRegion before = visible_ ? view_.widgetAreaOf(*this) : QRegion();
  apply();
  const QRegion after = visible_ ? view_.widgetAreaOf(*this) : QRegion();
  const QRegion dirty = before.united(after);
  if (!dirty.isEmpty()) {
    view_.update(dirty);
  }
}

void RotatingBitmapLayer::setBitmap(const QImage& bitmap) {
  change([&] {
    bitmap_ = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    framed_ = Framed(bitmap_);
    opaqueRect_ = OpaqueRect(bitmap_);
  });
}

void RotatingBitmapLayer::makeWhiteTransparent() {
  if (bitmap_.isNull()) {
    return;
  }
  setBitmap(WithWhiteTransparent(bitmap_));
}

void RotatingBitmapLayer::setPivot(QPointF pivot) {
  change([&] { pivot_ = pivot; });
}

void RotatingBitmapLayer::setPlace(QPointF place) {
  change([&] { place_ = place; });
}

void RotatingBitmapLayer::setAngle(float degrees) {
  if (degrees == angle_) {
    return;
  }
  change([&] { angle_ = degrees; });
}

void RotatingBitmapLayer::setOpacity(int opacity) {
  change([&] { opacity_ = std::clamp(opacity, 0, 255); });
}

void RotatingBitmapLayer::setVisible(bool visible) {
  if (visible == visible_) {
    return;
  }
  const QRegion area = view_.widgetAreaOf(*this);
  visible_ = visible;
  view_.update(area);
}

// Qt applies the step added last to a point first: pivot to origin, turn, then move to the place.
// With pivot (5, 40), place (300, 300) and 90 degrees, bitmap point (5, 0) becomes (0, -40), then
// (-40, 0), then (260, 300).
QTransform RotatingBitmapLayer::toPicture() const {
  // Screen y grows downwards, so a counter-clockwise turn on screen is a
  // negative rotation in Qt's terms.
  QTransform transform = QTransform::fromTranslate(place_.x(), place_.y());
  transform.rotate(-static_cast<double>(angle_));
  transform.translate(-pivot_.x(), -pivot_.y());
  return transform;
}

QRectF RotatingBitmapLayer::drawnRect() const {
  // Widening an empty rectangle would turn it into a 2 x 2 one, and a blank layer would seem to
  // cover something.
  if (opaqueRect_.isEmpty()) {
    return {};
  }
  // Smooth resampling spreads each edge pixel over its neighbour.
  return QRectF(opaqueRect_).adjusted(-1, -1, 1, 1);
}

QRectF RotatingBitmapLayer::pictureBounds() const {
  return toPicture().mapRect(drawnRect());
}

void RotatingBitmapLayer::draw(QPainter& painter, const QTransform& pictureToWidget) const {
  if (!visible_ || framed_.isNull() || opacity_ == 0) {
    return;
  }
  painter.save();
  painter.setOpacity(opacity_ / 255.0);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setTransform(toPicture() * pictureToWidget);
  // The margin of framed_ starts at -1, so bitmap pixel (0, 0) keeps its place and the pivot still
  // fits.
  painter.drawImage(QPointF(-1, -1), framed_);
  painter.restore();
}

}  // namespace orvexa::panel
