#include "widgets/OpaqueLabel.h"

#include <QEvent>
#include <QPainter>

namespace orvexa::widgets {

namespace {

// Changes of a widget that can alter how it, or what it paints beneath a
// child, looks.
bool ChangesLook(QEvent::Type type) {
  switch (type) {
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::ActivationChange:
    case QEvent::ParentChange:
      return true;
    default:
      return false;
  }
}

}  // namespace

OpaqueLabel::OpaqueLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  // Values, never markup.
  setTextFormat(Qt::PlainText);
  // Every pixel is painted by paintEvent, so the parent is not painted first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  WatchParent();
}

void OpaqueLabel::WatchParent() {
  if (watchedParent_ == parentWidget()) {
    return;
  }
  if (watchedParent_ != nullptr) {
    watchedParent_->removeEventFilter(this);
  }
  watchedParent_ = parentWidget();
  if (watchedParent_ != nullptr) {
    watchedParent_->installEventFilter(this);
  }
}

bool OpaqueLabel::event(QEvent* event) {
  if (ChangesLook(event->type())) {
    if (event->type() == QEvent::ParentChange) {
      WatchParent();
    }
    BackgroundChanged();
  }
  return QLabel::event(event);
}

bool OpaqueLabel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedParent_ && ChangesLook(event->type())) {
    BackgroundChanged();
  }
  return false;
}

void OpaqueLabel::BackgroundChanged() {
  if (renderPending_) {
    return;
  }
  // Rendered once the change is complete, outside any paint of the window:
  // rendering the window from inside its own paint is not possible.
  renderPending_ = true;
  QMetaObject::invokeMethod(this, &OpaqueLabel::RenderBackground, Qt::QueuedConnection);
}

void OpaqueLabel::RenderBackground() {
  renderPending_ = false;
  if (!isVisible()) {
    background_ = QPixmap();
    ground_.reset();
    return;
  }
  const qreal ratio = devicePixelRatioF();
  QPixmap background((QSizeF(size()) * ratio).toSize());
  background.setDevicePixelRatio(ratio);
  background.fill(Qt::transparent);
  // The window as it shows where the label stands, the label left out; as
  // an opaque widget the label would have its parent leave its place empty.
  QWidget* top = window();
  renderingBackground_ = true;
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  top->render(&background, QPoint(), QRegion(QRect(mapTo(top, QPoint(0, 0)), size())),
              QWidget::DrawWindowBackground | QWidget::DrawChildren);
  setAttribute(Qt::WA_OpaquePaintEvent, true);
  renderingBackground_ = false;
  background_ = background;
  ground_ = ratio == 1.0 ? GroundOf(background.toImage(), contentsRect()) : std::nullopt;
  update();
}

bool OpaqueLabel::PaintsItsOwnText() const {
  // What the label's own paint would do differently from drawing its text
  // in its contents rectangle in one colour: indent, frame, mnemonic, greyed
  // text, wrapped lines, text laid out right to left, a scaled screen, a
  // text brush that is not one colour.
  return !wordWrap() && frameWidth() == 0 && indent() <= 0 && buddy() == nullptr && isEnabled() &&
         layoutDirection() == Qt::LeftToRight && devicePixelRatio() == 1.0 &&
         !text().isRightToLeft() && palette().brush(foregroundRole()).style() == Qt::SolidPattern;
}

void OpaqueLabel::paintEvent(QPaintEvent* event) {
  if (renderingBackground_) {
    return;
  }
  {
    QPainter painter(this);
    // The window's look beneath is opaque: copied, not blended.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(0, 0, background_);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (PaintsItsOwnText()) {
      painter.setPen(palette().color(foregroundRole()));
      const int m = margin();
      if (text_.Draw(painter, contentsRect().adjusted(m, m, -m, -m), alignment(), text(), font(),
                     ground_ ? &*ground_ : nullptr)) {
        return;
      }
    }
  }
  QLabel::paintEvent(event);
}

}  // namespace orvexa::widgets
