#pragma once

#include <QImage>
#include <QWidget>
#include <memory>
#include <vector>

#include "panel/RotatingBitmapLayer.h"

namespace orvexa::panel {

// A picture scaled to fit the widget with its aspect ratio kept, centred,
// with smooth resampling and no scroll bars; the area around it takes the
// palette's dark (workspace) colour. Text is written into the picture itself,
// so it scales with it. Rotating bitmap layers are drawn over the picture in
// the order they were added. Mouse presses and moves are reported in widget
// pixels; the cursor is the widget's own (setCursor).
class LayeredImageView : public QWidget {
  Q_OBJECT

 public:
  explicit LayeredImageView(QWidget* parent = nullptr);
  ~LayeredImageView() override;

  const QImage& picture() const { return picture_; }
  // Replaces the picture with a copy of `picture`.
  void setPicture(const QImage& picture);
  // Writes `text` into the picture with its top-left corner at `topLeft`
  // (picture pixels), in the default font at `pointSize`, default colour.
  void drawText(QPoint topLeft, const QString& text, int pointSize);

  // Greyed, the picture and every layer are drawn in light shades of grey:
  // what they show is no longer current.
  void setGreyed(bool greyed);
  bool isGreyed() const { return greyed_; }

  // A new layer on top of the others, with no bitmap yet; the view owns it.
  RotatingBitmapLayer* addRotatingLayer();

  // Where the picture lands in the widget, and the mapping that puts it there.
  QRect pictureRect() const;
  QTransform pictureToWidget() const;
  // The widget area a layer covers, rounded outwards to whole pixels.
  QRect widgetBoundsOf(const RotatingBitmapLayer& layer) const;
  // The same area more closely, as a few rectangles along the layer: a
  // turned needle's bounding box is mostly dial, and each of its updates
  // would repaint and send it whole.
  QRegion widgetAreaOf(const RotatingBitmapLayer& layer) const;

 signals:
  void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
  void mouseMove(Qt::KeyboardModifiers modifiers, int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  const QImage& scaledPicture(QSize size);
  void paintContent(QPainter& painter, const QRect& area);

  QImage picture_;
  // The picture resampled to its place in the widget, kept between paints so
  // that a needle's small repaint does not scale the whole picture again.
  QImage scaled_;
  std::vector<std::unique_ptr<RotatingBitmapLayer>> layers_;
  bool greyed_ = false;
};

}  // namespace orvexa::panel
