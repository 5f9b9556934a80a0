/*
 * Lets the user set the angle error of the selected chip and hands it to the simulator. A change
 * in a number box runs Apply, which builds a complete error from the boxes and gives it to the
 * chip. The other way, Reload reads the chip's error and Show puts it into the boxes with their
 * signals held back, so that showing a value never writes it to the chip again.
 */
#include "bench/AngleErrorPanel.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include "bench/BenchTarget.h"
#include "sim/VirtualChip.h"

namespace orvexa::bench {

namespace {

constexpr double kMaxAmplitudeDegrees = 10.0;
constexpr double kMaxCounts = 50.0;

// Makes a box for a number from 0 up to `maximum`. It has no parent yet: the panel's layout takes
// it over when it is added to the grid.
QDoubleSpinBox* NumberBox(const QString& name, double maximum, int decimals, double step,
                          const QString& suffix) {
  auto* box = new QDoubleSpinBox;
  box->setObjectName(name);
  box->setRange(0.0, maximum);
  box->setDecimals(decimals);
  box->setSingleStep(step);
  box->setSuffix(suffix);
  // A typed number takes effect when it is entered, not at every digit.
  box->setKeyboardTracking(false);
  return box;
}

// Without the blocker each value shown would run Apply while the other boxes still hold old
// values, and a mixture would reach the chip.
void ShowValue(QDoubleSpinBox* box, double value) {
  const QSignalBlocker quiet(box);
  box->setValue(value);
}

}  // namespace

AngleErrorPanel::AngleErrorPanel(BenchTarget& target, QWidget* parent)
    : BenchPanel(tr("Angle error"), target, parent),
      noiseBox_(NumberBox("angleErrorNoise", kMaxCounts, 2, 0.1, tr(" counts"))),
      hysteresisBox_(NumberBox("angleErrorHysteresis", kMaxCounts, 1, 0.5, tr(" counts"))),
      exactButton_(new QPushButton(tr("E&xact"))) {
  setObjectName("angleErrorPanel");
  const QString degrees = QStringLiteral("\u00b0");
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(tr("Harmonic")), 0, 0);
  grid->addWidget(new QLabel(tr("Amplitude")), 0, 1);
  grid->addWidget(new QLabel(tr("Phase")), 0, 2);
  for (int index = 0; index < sim::AngleError::kHarmonicCount; ++index) {
    const auto at = static_cast<std::size_t>(index);
    // The order is also the grid row: index 0 is harmonic 1 in row 1, below the headings in row 0.
    const int order = index + 1;
    amplitudeBoxes_[at] = NumberBox(QStringLiteral("angleErrorAmplitude%1").arg(order),
                                    kMaxAmplitudeDegrees, 2, 0.05, degrees);
    amplitudeBoxes_[at]->setToolTip(
        tr("error = amplitude \u00d7 cos(%1 \u00d7 angle \u2212 phase)").arg(order));
    phaseBoxes_[at] =
        NumberBox(QStringLiteral("angleErrorPhase%1").arg(order), 359.9, 1, 5.0, degrees);
    // A phase is a position on a circle, so a step up from 359.9 goes on at 0 and a step down from
    // 0 at 359.9.
    phaseBoxes_[at]->setWrapping(true);
    grid->addWidget(new QLabel(QString::number(order)), order, 0);
    grid->addWidget(amplitudeBoxes_[at], order, 1);
    grid->addWidget(phaseBoxes_[at], order, 2);
    connect(amplitudeBoxes_[at], &QDoubleSpinBox::valueChanged, this, &AngleErrorPanel::Apply);
    connect(phaseBoxes_[at], &QDoubleSpinBox::valueChanged, this, &AngleErrorPanel::Apply);
  }
  noiseBox_->setToolTip(tr("Standard deviation of white noise on each reading"));
  hysteresisBox_->setToolTip(tr("The reading holds still until the angle leaves a band this wide"));
  exactButton_->setObjectName("angleErrorExact");
  exactButton_->setToolTip(tr("Sets everything to zero: the chip reads the magnet exactly"));

  // The first row below the harmonics: with three of them in rows 1 to 3, the noise goes to row 4
  // and the hysteresis to row 5.
  const int row = sim::AngleError::kHarmonicCount + 1;
  auto* noiseLabel = new QLabel(tr("&Noise"));
  noiseLabel->setBuddy(noiseBox_);
  auto* hysteresisLabel = new QLabel(tr("H&ysteresis"));
  hysteresisLabel->setBuddy(hysteresisBox_);
  grid->addWidget(noiseLabel, row, 0);
  grid->addWidget(noiseBox_, row, 1);
  grid->addWidget(hysteresisLabel, row + 1, 0);
  grid->addWidget(hysteresisBox_, row + 1, 1);
  grid->addWidget(exactButton_, row + 1, 2);
  grid->setColumnStretch(3, 1);

  connect(noiseBox_, &QDoubleSpinBox::valueChanged, this, &AngleErrorPanel::Apply);
  connect(hysteresisBox_, &QDoubleSpinBox::valueChanged, this, &AngleErrorPanel::Apply);
  connect(exactButton_, &QPushButton::clicked, this, [this] {
    // Show keeps the boxes silent, so the zeros reach the chip only through the Apply that
    // follows, in one step.
    Show({});
    Apply();
  });
}

// Sends the whole error each time, whichever box changed, so the chip's error matches what the
// panel shows. Without a chip there is nothing to set.
void AngleErrorPanel::Apply() {
  sim::VirtualChip* chip = Target().Chip();
  if (chip == nullptr) {
    return;
  }
  sim::AngleError error;
  for (std::size_t at = 0; at < error.harmonics.size(); ++at) {
    error.harmonics[at] = {amplitudeBoxes_[at]->value(), phaseBoxes_[at]->value()};
  }
  error.noiseCounts = noiseBox_->value();
  error.hysteresisCounts = hysteresisBox_->value();
  chip->SetAngleError(error);
}

void AngleErrorPanel::Show(const sim::AngleError& error) {
  for (std::size_t at = 0; at < error.harmonics.size(); ++at) {
    ShowValue(amplitudeBoxes_[at], error.harmonics[at].amplitudeDegrees);
    ShowValue(phaseBoxes_[at], error.harmonics[at].phaseDegrees);
  }
  ShowValue(noiseBox_, error.noiseCounts);
  ShowValue(hysteresisBox_, error.hysteresisCounts);
}

// Without a chip the panel is greyed out and shows zeros rather than the values of the chip that
// was selected before.
void AngleErrorPanel::Reload() {
  const sim::VirtualChip* chip = Target().Chip();
  setEnabled(chip != nullptr);
  Show(chip != nullptr ? chip->GetAngleError() : sim::AngleError{});
}

}  // namespace orvexa::bench
