#include "chart/PositionWrap.h"

#include <cmath>

namespace orvexa::chart {

namespace {

constexpr double kTurn = 360.0;
// Below this turn between readouts the short way is the way.
constexpr double kShortWayBelowDegrees = kTurn / 4;
// Expected ends closer together than this cannot tell the two ways apart
// against the readouts' timing and the speed's resolution.
constexpr double kUndecidedDegrees = 20.0;
// How far the time of a readout may be from when the chip was read: the
// tick count's millisecond and the reply's own jitter.
constexpr double kReadoutTimingSeconds = 0.002;

// The distance between two angles, 0 to 180.
double AngleBetween(double a, double b) {
  return std::abs(ShortestTurn(a, b));
}

}  // namespace

double ShortestTurn(double fromDegrees, double toDegrees) {
  double turn = std::fmod(toDegrees - fromDegrees, kTurn);
  if (turn > kTurn / 2) {
    turn -= kTurn;
  } else if (turn <= -kTurn / 2) {
    turn += kTurn;
  }
  return turn;
}

double TurnInDirection(double fromDegrees, double toDegrees, int direction) {
  double forward = std::fmod(toDegrees - fromDegrees, kTurn);
  if (forward < 0) {
    forward += kTurn;
  }
  if (direction > 0 || forward == 0.0) {
    return forward;
  }
  return forward - kTurn;
}

int DirectionOfTurn(double fromDegrees, double toDegrees, double speedHz, double seconds,
                    int previous) {
  const double expected = std::abs(speedHz) * seconds * kTurn;
  if (expected < kShortWayBelowDegrees) {
    const double shortest = ShortestTurn(fromDegrees, toDegrees);
    if (shortest == 0.0) {
      return previous;
    }
    return shortest > 0 ? 1 : -1;
  }
  if (std::abs(speedHz) * kReadoutTimingSeconds * kTurn >= kUndecidedDegrees) {
    return previous;
  }
  const double forwardMiss = AngleBetween(fromDegrees + expected, toDegrees);
  const double backwardMiss = AngleBetween(fromDegrees - expected, toDegrees);
  if (std::abs(forwardMiss - backwardMiss) < kUndecidedDegrees) {
    return previous;
  }
  return forwardMiss < backwardMiss ? 1 : -1;
}

std::optional<WrapCrossing> CrossingOfWrap(double fromSeconds, double fromDegrees, double toSeconds,
                                           double toDegrees, int direction) {
  const double turn = TurnInDirection(fromDegrees, toDegrees, direction);
  const double reached = fromDegrees + turn;
  if (turn > 0 && reached >= kTurn) {
    const double share = (kTurn - fromDegrees) / turn;
    return WrapCrossing{fromSeconds + share * (toSeconds - fromSeconds), kTurn, 0.0};
  }
  if (turn < 0 && reached < 0) {
    const double share = fromDegrees / -turn;
    return WrapCrossing{fromSeconds + share * (toSeconds - fromSeconds), 0.0, kTurn};
  }
  return std::nullopt;
}

}  // namespace orvexa::chart
