#pragma once

#include <optional>

// The position is an angle: from one readout to the next it may have gone
// either way round, and past 360/0.
namespace orvexa::chart {

// The turn from `fromDegrees` to `toDegrees` the short way round, in
// degrees from -180 (exclusive) to 180: from 350 to 10 is +20.
double ShortestTurn(double fromDegrees, double toDegrees);

// The turn from `fromDegrees` to `toDegrees` going forward (direction +1,
// 0 to 360 exclusive) or backward (-1, -360 exclusive to 0).
double TurnInDirection(double fromDegrees, double toDegrees, int direction);

// Which way the magnet turned between two readouts `seconds` apart, +1 or
// -1. The chip gives the speed without its sign. While it makes less than a
// quarter turn between readouts, the way is the short way round (with no
// turn at all `previous` stays). Faster, the turn expected either way is
// known, and the way whose expected end lies nearer the position read is
// taken, so that a magnet turning more than half a turn between readouts is
// still followed. Where that cannot tell (either way ends near the same
// place, as at whole half turns, or the magnet is so fast that the
// readouts' timing blurs where it should be) `previous` stays.
int DirectionOfTurn(double fromDegrees, double toDegrees, double speedHz, double seconds,
                    int previous);

// Where the position trace going `direction` from one readout to the next
// passed 360/0: the time it did, and the edge it left by (360 forward, 0
// backward); the trace comes back in at the other.
struct WrapCrossing {
  double seconds;
  double leftAt;
  double enteredAt;
};
std::optional<WrapCrossing> CrossingOfWrap(double fromSeconds, double fromDegrees, double toSeconds,
                                           double toDegrees, int direction);

}  // namespace orvexa::chart
