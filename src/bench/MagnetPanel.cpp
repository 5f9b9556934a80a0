/*
 * Builds the controls for the selected chip's magnet and passes each edit on to the simulated
 * chip. An edit goes through Change, which reads the whole magnet state, alters one field and
 * writes the state back; the panel keeps no copy of the magnet. In the other direction Reload
 * fills the controls from the chip, while Refresh follows only the angle, and both avoid the
 * handlers so that showing a value does not write it back. The dial and the number box show the
 * same angle, rounded to tenths of a degree.
 */
#include "bench/MagnetPanel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

#include "bench/BenchTarget.h"
#include "sim/VirtualChip.h"

namespace orvexa::bench {

namespace {

constexpr int kTenthsPerTurn = 3600;
// A dial's value 0 points down; the bench's 0° points up, as on the
// analogue panel.
constexpr int kDialOffset = kTenthsPerTurn / 2;
constexpr double kMaxSpeedHz = 3000.0;  // past the widest tacho range, to show its overflow
constexpr int kMaxGain = 15;
constexpr int kDialSize = 84;

// Half a turn moves 0° from the dial's bottom to its top: 0 tenths gives 1800, and 2700 (270°)
// gives 4500, which wraps to 900.
int DialValue(int tenths) {
  return (tenths + kDialOffset) % kTenthsPerTurn;
}

// Inverse of DialValue. The full turn is added first because a dial value below 1800 would
// otherwise go negative and % would keep the sign: 900 gives 900 + 3600 - 1800 = 2700.
int TenthsOfDial(int value) {
  return (value + kTenthsPerTurn - kDialOffset) % kTenthsPerTurn;
}

// The remainder is taken after rounding, so 359.96° rounds to 3600 and becomes 0 instead of a
// value beyond the dial's range.
int Tenths(double degrees) {
  return static_cast<int>(std::lround(degrees * 10.0)) % kTenthsPerTurn;
}

// The buddy is the field that receives the focus when the label's & shortcut is pressed.
QLabel* RowLabel(const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

// The handlers are connected last, after the ranges are set. The controls show the chip's values
// only once Reload has run.
MagnetPanel::MagnetPanel(BenchTarget& target, QWidget* parent)
    : BenchPanel(tr("Magnet"), target, parent),
      angleDial_(new QDial),
      angleBox_(new QDoubleSpinBox),
      speedBox_(new QDoubleSpinBox),
      directionBox_(new QComboBox),
      stopButton_(new QPushButton(tr("S&top"))),
      distanceButtons_(new QButtonGroup(this)),
      gainSlider_(new QSlider(Qt::Horizontal)),
      gainValue_(new QLabel) {
  setObjectName("magnetPanel");
  angleDial_->setObjectName("magnetAngleDial");
  angleDial_->setRange(0, kTenthsPerTurn - 1);
  angleDial_->setWrapping(true);
  angleDial_->setNotchesVisible(true);
  angleDial_->setNotchTarget(kTenthsPerTurn / 36.0);  // a notch every 10°
  angleDial_->setFixedSize(kDialSize, kDialSize);
  angleDial_->setToolTip(tr("Drag to turn the magnet; 0\u00b0 is at the top"));

  angleBox_->setObjectName("magnetAngle");
  angleBox_->setRange(0.0, 359.9);
  angleBox_->setDecimals(1);
  angleBox_->setWrapping(true);
  angleBox_->setSuffix(QStringLiteral("\u00b0"));
  // A typed angle takes effect when it is entered, not at every digit.
  angleBox_->setKeyboardTracking(false);
  // The filter sees a key press before the box handles it, so typingAngle_ is set before a Refresh
  // can replace the digits.
  angleBox_->installEventFilter(this);

  speedBox_->setObjectName("magnetSpeed");
  // The box holds the speed without its sign; the direction box supplies that in ApplySpeed.
  speedBox_->setRange(0.0, kMaxSpeedHz);
  speedBox_->setDecimals(2);
  speedBox_->setSingleStep(0.25);
  speedBox_->setSuffix(tr(" Hz"));
  speedBox_->setKeyboardTracking(false);
  speedBox_->setToolTip(tr("Revolutions per second; the angle turns on its own"));

  directionBox_->setObjectName("magnetDirection");
  directionBox_->addItems({tr("CW"), tr("CCW")});
  directionBox_->setToolTip(tr("Clockwise or counter-clockwise, as the dial turns"));
  stopButton_->setObjectName("magnetStop");

  auto* distanceRow = new QHBoxLayout;
  const QStringList distances = {tr("&In range"), tr("Too c&lose"), tr("Too &far")};
  for (int index = 0; index < distances.size(); ++index) {
    auto* button = new QRadioButton(distances[index]);
    button->setObjectName(QStringLiteral("magnetDistance%1").arg(index));
    // The id is cast to sim::MagnetDistance and back, so the order of the labels must match the
    // enumerators' values.
    distanceButtons_->addButton(button, index);
    distanceRow->addWidget(button);
  }
  distanceRow->addStretch();

  gainSlider_->setObjectName("magnetGain");
  gainSlider_->setRange(0, kMaxGain);
  gainSlider_->setPageStep(1);
  gainSlider_->setTickPosition(QSlider::TicksBelow);
  gainSlider_->setTickInterval(1);
  gainSlider_->setToolTip(
      tr("The gain the chip reports while the magnet is in range (too far: 15, too close: 0)"));
  // Room for two digits keeps the slider from changing width between 9 and 10.
  gainValue_->setMinimumWidth(gainValue_->fontMetrics().horizontalAdvance(QStringLiteral("00")));

  auto* speedRow = new QHBoxLayout;
  speedRow->addWidget(speedBox_, 1);
  speedRow->addWidget(directionBox_);
  speedRow->addWidget(stopButton_);

  auto* gainRow = new QHBoxLayout;
  gainRow->addWidget(gainSlider_, 1);
  gainRow->addWidget(gainValue_);

  auto* grid = new QGridLayout(this);
  grid->addWidget(angleDial_, 0, 0, 4, 1, Qt::AlignTop);
  grid->addWidget(RowLabel(tr("&Angle"), angleBox_), 0, 1);
  grid->addWidget(angleBox_, 0, 2, Qt::AlignLeft);
  grid->addWidget(RowLabel(tr("&Speed"), speedBox_), 1, 1);
  grid->addLayout(speedRow, 1, 2);
  grid->addWidget(new QLabel(tr("Distance")), 2, 1);
  grid->addLayout(distanceRow, 2, 2);
  grid->addWidget(RowLabel(tr("AGC &gain"), gainSlider_), 3, 1);
  grid->addLayout(gainRow, 3, 2);
  grid->setColumnStretch(2, 1);

  // The box is updated with its signals blocked, or its own handler would write the same angle to
  // the chip a second time. A dial value of 900 sets 270.0° on both.
  connect(angleDial_, &QDial::valueChanged, this, [this](int value) {
    const int tenths = TenthsOfDial(value);
    Change([tenths](sim::MagnetState& magnet) { magnet.angleDegrees = tenths / 10.0; });
    const QSignalBlocker quiet(angleBox_);
    angleBox_->setValue(tenths / 10.0);
  });
  connect(angleBox_, &QDoubleSpinBox::valueChanged, this, [this](double degrees) {
    Change([degrees](sim::MagnetState& magnet) { magnet.angleDegrees = degrees; });
    const QSignalBlocker quiet(angleDial_);
    angleDial_->setValue(DialValue(Tenths(degrees)));
  });
  // Also sent when the box loses the focus, so an abandoned entry does not hold back Refresh for
  // good.
  connect(angleBox_, &QDoubleSpinBox::editingFinished, this, [this] { typingAngle_ = false; });
  connect(speedBox_, &QDoubleSpinBox::valueChanged, this, &MagnetPanel::ApplySpeed);
  // activated comes only from the user's choice, which is why Reload can set the index without
  // blocking this box.
  connect(directionBox_, &QComboBox::activated, this, &MagnetPanel::ApplySpeed);
  // Goes through the speed box, whose valueChanged then runs ApplySpeed.
  connect(stopButton_, &QPushButton::clicked, speedBox_, [this] { speedBox_->setValue(0.0); });
  connect(distanceButtons_, &QButtonGroup::idClicked, this, [this](int index) {
    Change([index](sim::MagnetState& magnet) {
      magnet.distance = static_cast<sim::MagnetDistance>(index);
    });
  });
  connect(gainSlider_, &QSlider::valueChanged, this, [this](int gain) {
    Change([gain](sim::MagnetState& magnet) { magnet.agcGain = gain; });
    ShowGain(gain);
  });
}

// Does nothing without a chip. Write the one field that the edit concerns and leave the others as
// read, because the whole state is handed back to the chip.
void MagnetPanel::Change(const std::function<void(sim::MagnetState&)>& change) {
  sim::VirtualChip* chip = Target().Chip();
  if (chip == nullptr) {
    return;
  }
  sim::MagnetState magnet = chip->Magnet();
  change(magnet);
  chip->SetMagnet(magnet);
}

void MagnetPanel::ApplySpeed() {
  // Index 1 is CCW and makes the speed negative: 2.5 Hz CCW is stored as -2.5.
  const double sign = directionBox_->currentIndex() == 1 ? -1.0 : 1.0;
  const double speedHz = sign * speedBox_->value();
  Change([speedHz](sim::MagnetState& magnet) { magnet.speedHz = speedHz; });
}

void MagnetPanel::ShowAngle(double degrees) {
  const int tenths = Tenths(degrees);
  // Both blockers are needed: an unblocked setValue would store the rounded angle in the chip,
  // turning 12.34° into 12.3° just by showing it.
  const QSignalBlocker quietDial(angleDial_);
  const QSignalBlocker quietBox(angleBox_);
  angleDial_->setValue(DialValue(tenths));
  angleBox_->setValue(tenths / 10.0);
}

void MagnetPanel::ShowGain(int gain) {
  gainValue_->setText(QString::number(gain));
}

void MagnetPanel::Reload() {
  sim::VirtualChip* chip = Target().Chip();
  setEnabled(chip != nullptr);
  if (chip == nullptr) {
    return;
  }
  const sim::MagnetState magnet = chip->Magnet();
  ShowAngle(magnet.angleDegrees);
  {
    const QSignalBlocker quietSpeed(speedBox_);
    speedBox_->setValue(std::abs(magnet.speedHz));
    // Undoes the sign rule of ApplySpeed: -2.5 shows as 2.50 and CCW. A speed of zero shows as CW.
    directionBox_->setCurrentIndex(magnet.speedHz < 0.0 ? 1 : 0);
    const QSignalBlocker quietGain(gainSlider_);
    gainSlider_->setValue(magnet.agcGain);
  }
  // The slider's signal was blocked above, so the number beside it has to be set here.
  ShowGain(magnet.agcGain);
  // setChecked does not send idClicked, so the chip is not written. button() returns null for an
  // unknown id, so each distance needs its radio button.
  distanceButtons_->button(static_cast<int>(magnet.distance))->setChecked(true);
}

bool MagnetPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == angleBox_ && event->type() == QEvent::KeyPress) {
    // Keys that edit the text; the arrow keys step the angle at once.
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (!text.isEmpty() && text != QStringLiteral("\r")) {
      typingAngle_ = true;
    }
  }
  return BenchPanel::eventFilter(watched, event);
}

void MagnetPanel::Refresh() {
  sim::VirtualChip* chip = Target().Chip();
  // A hand on the dial or typing an angle wins over the turning magnet.
  if (chip == nullptr || angleDial_->isSliderDown() || typingAngle_) {
    return;
  }
  ShowAngle(chip->Magnet().angleDegrees);
}

}  // namespace orvexa::bench
