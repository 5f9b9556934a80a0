#pragma once

#include <QWidget>

#include "panel/LayeredImageView.h"

class QFrame;
class QRadioButton;

namespace orvexa::panel {

// The analogue panel: the chip's position or speed as a needle over a round
// dial. A resizable tool window over the main window, created hidden at
// start-up and kept for the whole run. Position mode (RadioButton1) shows
// the position needle over the position dial, whose zero button makes the
// current position the chip's zero; Tacho mode (RadioButton2) shows the
// tacho needle over a 240 degree scale of the tacho full scale.
//
// The panel does no chip access: a left click on the zero button in
// Position mode emits zeroSpotClicked(), and the main window runs its own
// zero routine.
class TForm2 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* mainWindow);

  LayeredImageView* ImgView = nullptr;
  QFrame* Panel1 = nullptr;
  QRadioButton* RadioButton1 = nullptr;  // "Position", checked at start
  QRadioButton* RadioButton2 = nullptr;  // "Tacho"

  RotatingBitmapLayer* PositionNeedle() const { return positionNeedle_; }
  RotatingBitmapLayer* TachoNeedle() const { return tachoNeedle_; }

  // Draws the position dial and sets up both needles; run by the constructor.
  void FormCreate();
  // Sets both needles, the hidden one too, from fractions of full scale.
  void UpdateDial(double PositionFraction, double TachoFraction);
  // The tacho range in Hz, which the main window passes on whenever it
  // changes; 0 until the chip's configuration is known.
  void SetTachoFullScale(double fullScale) { tachoFullScale_ = fullScale; }
  // Draw a fresh dial from its picture file with its scale labels; the tacho
  // labels follow the tacho range of the moment.
  void SkalaJePozicija();
  void SkalaJeTaho();
  // The mode switches; they run whenever their button becomes checked, by a
  // click or by code, and never for a button that already was.
  void RadioButton1Click();
  void RadioButton2Click();
  // The zero button, with X and Y in pixels of ImgView.
  void ImgViewMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void ImgViewMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);

  // The first time it is shown the panel is centred over the main window,
  // moved and if need be made smaller so that it lies wholly on the screen
  // that holds the main window; afterwards it stays where it was placed.
  void setVisible(bool visible) override;

  // Greys the dial, its scale and the needles while the values they show
  // are no longer current.
  void SetStale(bool stale);
  bool Stale() const;

 signals:
  void zeroSpotClicked();
  // The panel stopped being the active window because another window of the
  // program became active (not because another program did).
  void deactivated();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  RotatingBitmapLayer* CreateNeedle(const QImage& picture, QPointF place, int opacity);
  bool OnZeroButton(int X, int Y) const;

  QWidget* mainWindow_;
  double tachoFullScale_ = 0.0;
  RotatingBitmapLayer* positionNeedle_ = nullptr;
  RotatingBitmapLayer* tachoNeedle_ = nullptr;
  bool placedOnce_ = false;
};

}  // namespace orvexa::panel
