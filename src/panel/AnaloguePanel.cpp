/*
 * Builds a tool window with a dial view above two mode buttons and turns fractions of full scale
 * into needle angles. The constructor connects the buttons and the view's mouse signals, then runs
 * FormCreate, which draws the position face and makes both needles. After that, UpdateDial turns
 * both needles, while a mode switch swaps which one is visible and redraws the face with its
 * labels. Clicks on the zero spot and the loss of activation go out as signals.
 */
#include "panel/AnaloguePanel.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QRadioButton>
#include <QVBoxLayout>

#include "panel/DialPictures.h"
#include "panel/DialRules.h"
#include "pictures/PictureNames.h"
#include "widgets/CaptionFit.h"
#include "widgets/FirstPlacement.h"

namespace orvexa::panel {
namespace {

constexpr int kTachoNeedleOpacity = 150;
constexpr int kPositionNeedleOpacity = 190;

QFont PanelFont() {
  QFont font;
  font.setFamilies({"Tahoma", "Verdana", "DejaVu Sans"});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  return font;
}

}  // namespace

TForm2::TForm2(QWidget* mainWindow) : QWidget(mainWindow, Qt::Tool), mainWindow_(mainWindow) {
  setWindowTitle(QStringLiteral("Analogue panel"));
  setFont(PanelFont());

  ImgView = new LayeredImageView(this);
  Panel1 = new QFrame(this);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setFixedHeight(20);
  RadioButton1 = new QRadioButton(QStringLiteral("Position"), Panel1);
  RadioButton1->setGeometry(3, 1, 62, 17);
  // Checked before toggled is connected; otherwise RadioButton1Click would run here and use
  // needles that are still null.
  RadioButton1->setChecked(true);
  RadioButton2 = new QRadioButton(QStringLiteral("Tacho"), Panel1);
  RadioButton2->setGeometry(71, 1, 66, 17);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ImgView, 1);
  layout->addWidget(Panel1);
  resize(650, 674);

  connect(RadioButton1, &QRadioButton::toggled, this, [this](bool checked) {
    if (checked) {
      RadioButton1Click();
    }
  });
  connect(RadioButton2, &QRadioButton::toggled, this, [this](bool checked) {
    if (checked) {
      RadioButton2Click();
    }
  });
  connect(ImgView, &LayeredImageView::mouseDown, this, &TForm2::ImgViewMouseDown);
  connect(ImgView, &LayeredImageView::mouseMove, this, &TForm2::ImgViewMouseMove);

  widgets::FitCaptionsToWidth(this);
  FormCreate();
}

void TForm2::FormCreate() {
  if (tachoNeedle_ != nullptr) {
    return;  // the needles are made once and kept for the whole run
  }
  // The face must be loaded first, because the needle places below are worked out from its size.
  SkalaJePozicija();
  // Both needles are placed from the position face; the tacho face has the
  // same size.
  const double w = ImgView->picture().width();
  const double h = ImgView->picture().height();
  const QImage needle = LoadDialPicture(QString::fromLatin1(pictures::kNeedle));
  tachoNeedle_ = CreateNeedle(needle, QPointF(w / 2, h / 2), kTachoNeedleOpacity);
  positionNeedle_ = CreateNeedle(needle, QPointF((w - 1) / 2, (h - 1) / 2), kPositionNeedleOpacity);
  positionNeedle_->setVisible(true);
  tachoNeedle_->setVisible(false);
}

// The view owns the layer. The pivot is the middle of the bitmap, so the needle turns about its
// own centre at the given place.
RotatingBitmapLayer* TForm2::CreateNeedle(const QImage& picture, QPointF place, int opacity) {
  RotatingBitmapLayer* layer = ImgView->addRotatingLayer();
  layer->setBitmap(picture);
  layer->setPivot(QPointF((picture.width() - 1) / 2.0, (picture.height() - 1) / 2.0));
  layer->setPlace(place);
  layer->setOpacity(opacity);
  layer->makeWhiteTransparent();
  return layer;
}

// A position fraction of 0.25 gives 0 degrees, pointing right; a tacho fraction of 0.5 gives 90,
// straight up. Turning the hidden needle too means a mode switch shows it at the latest angle.
void TForm2::UpdateDial(double PositionFraction, double TachoFraction) {
  positionNeedle_->setAngle(PositionNeedleAngle(PositionFraction));
  tachoNeedle_->setAngle(TachoNeedleAngle(TachoFraction));
}

// Labels are drawn into the picture itself, so each call loads a clean face first and old labels
// never show through.
void TForm2::SkalaJePozicija() {
  ImgView->setPicture(LoadDialPicture(QString::fromLatin1(pictures::kPositionFace)));
  for (const ScaleLabel& label : PositionScaleLabels(ImgView->picture().size())) {
    ImgView->drawText(label.corner, label.text, kScaleLabelPointSize);
  }
}

// The full scale is read only here: a later change appears in the labels at the next redraw. At
// 800 the middle label reads 400 Hz.
void TForm2::SkalaJeTaho() {
  ImgView->setPicture(LoadDialPicture(QString::fromLatin1(pictures::kTachoFace)));
  for (const ScaleLabel& label : TachoScaleLabels(ImgView->picture().size(), tachoFullScale_)) {
    ImgView->drawText(label.corner, label.text, kScaleLabelPointSize);
  }
}

void TForm2::RadioButton1Click() {
  positionNeedle_->setVisible(true);
  tachoNeedle_->setVisible(false);
  SkalaJePozicija();
}

void TForm2::RadioButton2Click() {
  positionNeedle_->setVisible(false);
  tachoNeedle_->setVisible(true);
  SkalaJeTaho();
}

// In a view of 650 x 654 the dial square is 650 wide and starts at y = 2, so the point (325, 457)
// gives the fractions 0.5 and 0.7 and is a hit.
bool TForm2::OnZeroButton(int X, int Y) const {
  return RadioButton1->isChecked() && IsOnZeroSpot(ImgView->width(), ImgView->height(), X, Y);
}

void TForm2::ImgViewMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
  if (Button == Qt::LeftButton && OnZeroButton(X, Y)) {
    emit zeroSpotClicked();
  }
}

void TForm2::ImgViewMouseMove(Qt::KeyboardModifiers, int X, int Y) {
  ImgView->setCursor(OnZeroButton(X, Y) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Overriding setVisible also catches show(), which calls it. The placement comes before the base
// call, so the panel first appears already in place.
void TForm2::setVisible(bool visible) {
  if (visible && !placedOnce_) {
    placedOnce_ = true;
    widgets::PlaceOverAnchorOnScreen(*this, mainWindow_);
  }
  QWidget::setVisible(visible);
}

void TForm2::SetStale(bool stale) {
  ImgView->setGreyed(stale);
}

bool TForm2::Stale() const {
  return ImgView->isGreyed();
}

// This event comes on gaining activation too, hence the isActiveWindow test; activeWindow() is
// null when no window of this program is active.
void TForm2::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && !isActiveWindow() &&
      QApplication::activeWindow() != nullptr) {
    emit deactivated();
  }
  QWidget::changeEvent(event);
}

}  // namespace orvexa::panel
