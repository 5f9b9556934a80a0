#include "panel/DialRules.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvexa::panel {
namespace {

constexpr int kPositionLabelCount = 8;
constexpr int kTachoLabelCount = 9;
constexpr double kTachoFirstLabelDeg = -120.0;
constexpr double kTachoLabelStepDeg = 30.0;

// Sine of an angle in degrees that is exact where the sine is rational
// (0, +-1/2, +-1). Label corners are rounded halves to even, and on many
// picture sizes the exact value lands on a half; the few ulps of error that
// sin(pi / 6) carries would otherwise tip those labels a pixel either way.
double SinDegrees(double degrees) {
  double reduced = std::fmod(degrees, 360.0);
  if (reduced < 0) {
    reduced += 360.0;
  }
  if (reduced == 0.0 || reduced == 180.0) {
    return 0.0;
  }
  if (reduced == 90.0) {
    return 1.0;
  }
  if (reduced == 270.0) {
    return -1.0;
  }
  if (reduced == 30.0 || reduced == 150.0) {
    return 0.5;
  }
  if (reduced == 210.0 || reduced == 330.0) {
    return -0.5;
  }
  return std::sin(reduced * std::numbers::pi / 180.0);
}

double CosDegrees(double degrees) {
  return SinDegrees(degrees + 90.0);
}

// Round to nearest, halves to even (the default floating-point rounding).
int RoundHalfEven(double value) {
  return static_cast<int>(std::nearbyint(value));
}

}  // namespace

QPoint ScaleLabelCorner(double clockDegrees, QSize picture) {
  const double x = (1.0 + 0.75 * SinDegrees(clockDegrees)) * picture.width() / 2.0;
  const double y = (1.0 - 0.75 * CosDegrees(clockDegrees)) * picture.height() / 2.0;
  return {RoundHalfEven(x) - 20, RoundHalfEven(y) - 14};
}

QString PositionLabelText(int index) {
  const double degrees = std::nearbyint(static_cast<double>(index) / kPositionLabelCount * 360.0);
  QString text = QString::number(degrees, 'f', 0) + QChar(0x00B0);
  if (text.size() < 4) {
    text.prepend(QStringLiteral("  "));
  }
  return text;
}

QString TachoLabelText(int index, double fullScale) {
  const double value =
      std::nearbyint(static_cast<double>(index) / (kTachoLabelCount - 1) * fullScale);
  return QString::number(value, 'f', 0) + QStringLiteral(" Hz");
}

std::vector<ScaleLabel> PositionScaleLabels(QSize picture) {
  std::vector<ScaleLabel> labels;
  labels.reserve(kPositionLabelCount);
  for (int i = 0; i < kPositionLabelCount; ++i) {
    labels.push_back({ScaleLabelCorner(i * 45.0, picture), PositionLabelText(i)});
  }
  return labels;
}

std::vector<ScaleLabel> TachoScaleLabels(QSize picture, double fullScale) {
  std::vector<ScaleLabel> labels;
  for (int i = 0; i < kTachoLabelCount; ++i) {
    const double deg = kTachoFirstLabelDeg + i * kTachoLabelStepDeg;
    labels.push_back({ScaleLabelCorner(deg, picture), TachoLabelText(i, fullScale)});
  }
  return labels;
}

float PositionNeedleAngle(double positionFraction) {
  return static_cast<float>(90.0 - 360.0 * positionFraction);
}

float TachoNeedleAngle(double tachoFraction) {
  return static_cast<float>(210.0 - 240.0 * tachoFraction);
}

bool IsOnZeroSpot(int viewWidth, int viewHeight, int x, int y) {
  const int side = std::min(viewWidth, viewHeight);
  if (side <= 0) {
    return false;
  }
  const double fx = (x - (viewWidth - side) / 2.0) / side;
  const double fy = (y - (viewHeight - side) / 2.0) / side;
  return 0.397 < fx && fx < 0.602 && 0.681 < fy && fy < 0.733;
}

}  // namespace orvexa::panel
