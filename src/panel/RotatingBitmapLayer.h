#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QTransform>
#include <optional>

class QPainter;

namespace orvexa::panel {

class LayeredImageView;

// A bitmap drawn over a LayeredImageView's picture, turned about a pivot.
// The bitmap is moved so that the pivot lies at the origin, rotated by the
// angle (degrees, positive counter-clockwise on screen) and moved to its
// place, which is given in picture pixels so the layer follows the view's
// scaling and offset. It is blended over the picture with smooth resampling
// at its master opacity. The view owns its layers; every change repaints
// only the area the layer's visible pixels covered before and cover after.
class RotatingBitmapLayer {
 public:
  RotatingBitmapLayer(const RotatingBitmapLayer&) = delete;
  RotatingBitmapLayer& operator=(const RotatingBitmapLayer&) = delete;

  const QImage& bitmap() const { return bitmap_; }
  void setBitmap(const QImage& bitmap);
  // White is the transparent colour: paints a one-pixel white frame along the
  // bitmap's border, then makes every pixel that is exactly white fully
  // transparent, so the outermost border never shows.
  void makeWhiteTransparent();

  QPointF pivot() const { return pivot_; }
  void setPivot(QPointF pivot);
  QPointF place() const { return place_; }
  void setPlace(QPointF place);
  float angle() const { return angle_; }
  void setAngle(float degrees);
  int opacity() const { return opacity_; }
  void setOpacity(int opacity);  // 0 (invisible) to 255 (opaque)
  bool isVisible() const { return visible_; }
  void setVisible(bool visible);

  // Bitmap pixels to picture pixels.
  QTransform toPicture() const;
  // The part of the bitmap that is not fully transparent, with the pixel of
  // resampling spill around it, in bitmap pixels.
  QRectF drawnRect() const;
  // The area that part covers, in picture pixels.
  QRectF pictureBounds() const;

 private:
  friend class LayeredImageView;
  explicit RotatingBitmapLayer(LayeredImageView& view) : view_(view) {}
  void draw(QPainter& painter, const QTransform& pictureToWidget) const;
  template <typename Apply>
  void change(Apply&& apply);

  // The widget area last found for the layer and what it was found for: a
  // turn repaints where the layer was, which the turn before it found.
  struct AreaMemo {
    QRectF drawn;
    QTransform toWidget;
    QRegion area;
  };

  LayeredImageView& view_;
  mutable std::optional<AreaMemo> areaMemo_;
  QImage bitmap_;
  // The bitmap inside a one-pixel transparent margin, so that smooth
  // resampling fades the edges out instead of smearing the border outwards.
  QImage framed_;
  // Where the bitmap is not fully transparent; empty when nowhere.
  QRect opaqueRect_;
  QPointF pivot_;
  QPointF place_;
  float angle_ = 0.0f;
  int opacity_ = 255;
  bool visible_ = true;
};

// The white-keying of makeWhiteTransparent on a copy, as ARGB32.
QImage WithWhiteTransparent(const QImage& bitmap);

}  // namespace orvexa::panel
