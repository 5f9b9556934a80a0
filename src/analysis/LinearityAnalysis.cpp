/*
 * Turns the tracked readouts of a run into its linearity figures, or into a refusal with its
 * reason. The simple checks come first: a readout at all, the magnet in range, a whole turn,
 * enough readouts a turn. Then each direction is fitted alone, and what those fits leave tells
 * noise from an unsteady speed. Only after that are the error curve and harmonics taken, from a
 * fit over both directions when both were turned. The fits point into one vector of stretches,
 * whose spans view the tracker's points, so both must stay unchanged until the result is filled.
 */
#include "analysis/LinearityAnalysis.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "analysis/HysteresisFloor.h"
#include "analysis/MeasuredStretches.h"
#include "analysis/SharedHarmonicSums.h"
#include "analysis/Steadiness.h"
#include "analysis/SteadyTurnFit.h"
#include "chip/NumberFormat.h"

namespace orvexa::analysis {

namespace {

// Steadiness is checked a quarter turn at a time, never fewer readouts.
constexpr std::size_t kFewestInWindow = 8;
constexpr const char* kNoSteadyTurn =
    "The speed was not steady: the readouts do not fit a steady turn.";

using Measured = MeasuredStretch;

// Some of the stretches and their fit.
struct StretchFit {
  // Pointers into the vector given to `FitStretches`; they dangle if it is destroyed or grows.
  std::vector<const Measured*> stretches;
  // In the same order: `fit.turns[s]` belongs to `stretches[s]`.
  SteadyTurnFit fit;
};

std::string Fixed(double value, int decimals) {
  return chip::FormatFixed(value, decimals);
}

// Takes the result by value and hands it back, so a refusal still carries the counts and magnet
// summary filled before it; figures not reached keep their defaults.
LinearityResult Refuse(LinearityResult result, Refusal refusal, std::string reason) {
  result.refusal = refusal;
  result.refusalReason = std::move(reason);
  return result;
}

// The stretches of a whole turn or more; `longest` is told the most turns
// of any stretch.
std::vector<Measured> MeasuredStretches(const TurnTracker& tracker, double& longest) {
  std::vector<Measured> measured;
  longest = 0.0;
  for (const Measured& stretch : TrimmedStretches(tracker)) {
    // Taken before the filter, so that the refusal can still tell 0.80 turns when no stretch
    // qualifies.
    longest = std::max(longest, stretch.turns);
    // A stretch without a direction could go to neither the rising nor the falling fit. Whole
    // turns also keep `ReadoutsPerTurn` from dividing by zero later on.
    if (stretch.direction != 0 && stretch.turns >= 1.0) {
      measured.push_back(stretch);
    }
  }
  return measured;
}

// The stretches of one direction (0: of both) with their fit.
std::optional<StretchFit> FitStretches(const std::vector<Measured>& measured, int direction) {
  StretchFit result;
  std::vector<std::span<const TrackedPoint>> points;
  for (const Measured& stretch : measured) {
    if (direction == 0 || stretch.direction == direction) {
      // The address of the caller's element, not of a copy, which is why `measured` must not be a
      // temporary.
      result.stretches.push_back(&stretch);
      points.push_back(stretch.points);
    }
  }
  if (points.empty()) {
    return std::nullopt;
  }
  auto fit = FitSteadyTurns(points);
  if (!fit) {
    return std::nullopt;
  }
  result.fit = std::move(*fit);
  return result;
}

// What a fit's steady turns and harmonics leave of each stretch, in counts.
void AddLeftovers(const std::vector<const Measured*>& stretches, const SteadyTurnFit& fit,
                  std::vector<std::vector<double>>& leftovers) {
  // Adds one sequence for each stretch, so that points of different stretches never run together
  // in the steadiness check.
  for (std::size_t s = 0; s < stretches.size(); ++s) {
    const SteadyTurn& turn = fit.turns[s];
    std::vector<double>& left = leftovers.emplace_back();
    for (const TrackedPoint& point : stretches[s]->points) {
      // The error is in counts but the harmonics are in degrees, hence the division before the two
      // are subtracted.
      const double error = point.counts - turn.CountsAt(point.seconds);
      left.push_back(error -
                     ErrorAt(fit.harmonics, AngleDegrees(turn, point.seconds)) / kDegreesPerCount);
    }
  }
}

// The sum of the squares of every value, and how many there are.
struct Squares {
  double sum = 0.0;
  std::size_t count = 0;
};

Squares SquaresOf(std::span<const std::vector<double>> sequences) {
  Squares squares;
  for (const auto& values : sequences) {
    for (const double value : values) {
      squares.sum += value * value;
      ++squares.count;
    }
  }
  return squares;
}

// How one direction's harmonic terms vary with its noise, in counts
// squared: the fit's covariance times the noise's variance, taken from what
// the fit leaves with the unknowns it fitted (each stretch's turn and the
// harmonics) taken into account.
HarmonicMatrix HarmonicCovarianceOf(std::span<const std::vector<double>> leftovers,
                                    const StretchFit& direction) {
  const Squares squares = SquaresOf(leftovers);
  // Each stretch has a steady turn of its own, while the harmonics are shared by the whole
  // direction and so count once.
  const std::size_t unknowns = kTurnUnknowns * direction.stretches.size() + kHarmonicUnknowns;
  // The comparison comes before the subtraction because both numbers are unsigned and would wrap.
  // With 500 leftovers and, say, 20 unknowns the sum is divided by 480; with no more leftovers
  // than unknowns it is divided by 1.
  const double variance =
      squares.sum /
      (squares.count > unknowns ? static_cast<double>(squares.count - unknowns) : 1.0);
  HarmonicMatrix covariance = direction.fit.harmonicCovariance;
  for (double& term : covariance) {
    term *= variance;
  }
  return covariance;
}

// Divides by the plain number of values, without taking off the fitted unknowns as
// `HarmonicCovarianceOf` does.
double RootMeanSquare(std::span<const std::vector<double>> sequences) {
  const Squares squares = SquaresOf(sequences);
  return squares.count > 0 ? std::sqrt(squares.sum / static_cast<double>(squares.count)) : 0.0;
}

// The error curve against the fitted angle, and its peak-to-peak.
void FillErrorCurve(LinearityResult& result, const std::vector<const Measured*>& stretches,
                    const SteadyTurnFit& fit) {
  double lowest = 0.0;
  double highest = 0.0;
  for (std::size_t s = 0; s < stretches.size(); ++s) {
    const SteadyTurn& turn = fit.turns[s];
    for (const TrackedPoint& point : stretches[s]->points) {
      // Only the steady turn is taken off here; the harmonics stay in, as they are the error the
      // curve is to show.
      const double error = (point.counts - turn.CountsAt(point.seconds)) * kDegreesPerCount;
      // The first point sets both bounds. Starting from zero, a curve from 0.2 to 0.5 would give
      // 0.5 instead of 0.3. This needs the curve to be empty on entry.
      if (result.errorCurve.empty()) {
        lowest = highest = error;
      }
      lowest = std::min(lowest, error);
      highest = std::max(highest, error);
      result.errorCurve.push_back(
          {AngleDegrees(turn, point.seconds), error, stretches[s]->direction});
    }
  }
  result.curvePeakToPeakDegrees = highest - lowest;
  result.used = static_cast<int>(result.errorCurve.size());
}

void FillTurning(LinearityResult& result, const std::vector<const Measured*>& stretches,
                 const SteadyTurnFit& fit) {
  // Adds up the time within each stretch, so that pauses and trimmed turning points between them
  // do not lower the speed. Two turns in 4 s and two in 6 s make 0.4 turns a second.
  double seconds = 0.0;
  for (std::size_t s = 0; s < stretches.size(); ++s) {
    const auto& points = stretches[s]->points;
    result.turns += stretches[s]->turns;
    seconds += points.back().seconds - points.front().seconds;
    // The absolute value lets a slowing stretch count as much as a quickening one.
    result.speedChangePercent =
        std::max(result.speedChangePercent, std::abs(fit.turns[s].SpeedChange()) * 100.0);
  }
  result.speedTurnsPerSecond = seconds > 0.0 ? result.turns / seconds : 0.0;
}

std::string NotInRangeReason(const MagnetSummary& magnet) {
  return "The magnet was not in range in " +
         chip::FormatInteger(magnet.Readouts() - magnet.inRange) + " of " +
         chip::FormatInteger(magnet.Readouts()) + " readouts: " + MagnetVerdict(magnet) + ".";
}

std::string TooFastReason(const Measured& sparsest) {
  const auto& points = sparsest.points;
  const double seconds = points.back().seconds - points.front().seconds;
  // Points less one are the intervals between them: 41 points over 2 s make 20 readouts a second,
  // and 20 / 32 = 0.625 is told as 0.62.
  const double perSecond = seconds > 0.0 ? static_cast<double>(points.size() - 1) / seconds : 0.0;
  // Rounded down, so that the speed told is below the limit.
  const double fastest =
      std::floor(perSecond / LinearityMeasurement::kMinReadoutsPerTurn * 100.0) / 100.0;
  return "Only " + Fixed(sparsest.ReadoutsPerTurn(), 1) + " readouts a turn; at least " +
         chip::FormatInteger(LinearityMeasurement::kMinReadoutsPerTurn) +
         " are needed: turn the magnet slower than " + Fixed(fastest, 2) + " turns a second.";
}

}  // namespace

LinearityResult AnalyseLinearity(const TurnTracker& tracker, int failed,
                                 const MagnetSummary& magnet) {
  LinearityResult result;
  result.samples = static_cast<int>(tracker.Points().size());
  result.failed = failed;
  result.magnet = magnet;
  // Comes before the magnet check, since `AlwaysInRange` is also false without readouts and would
  // give the wrong reason.
  if (tracker.Points().empty()) {
    return Refuse(result, Refusal::NoReadouts, "No readout succeeded.");
  }
  // One readout out of range is enough to refuse the whole run.
  if (!magnet.AlwaysInRange()) {
    return Refuse(result, Refusal::MagnetNotInRange, NotInRangeReason(magnet));
  }
  double longest = 0.0;
  const std::vector<Measured> measured = MeasuredStretches(tracker, longest);
  if (measured.empty()) {
    return Refuse(result, Refusal::LessThanOneTurn,
                  "The magnet turned " + Fixed(longest, 2) +
                      " turns in one direction; at least one whole turn is needed.");
  }
  // The vector is not empty here, so the iterator can be dereferenced. The sparsest stretch
  // decides for all: one turned too fast refuses the run even if the others were slow enough.
  const Measured& sparsest =
      *std::min_element(measured.begin(), measured.end(), [](const Measured& a, const Measured& b) {
        return a.ReadoutsPerTurn() < b.ReadoutsPerTurn();
      });
  result.readoutsPerTurn = sparsest.ReadoutsPerTurn();
  if (result.readoutsPerTurn < LinearityMeasurement::kMinReadoutsPerTurn) {
    return Refuse(result, Refusal::TooFewReadoutsPerTurn, TooFastReason(sparsest));
  }

  // Each direction against its own steady turns and harmonics, so that an
  // error that differs with the direction is no stray from a steady turn.
  std::vector<StretchFit> directions;
  // Rising comes first, so with both directions turned `directions[0]` is rising and
  // `directions[1]` falling; with one, `directions[0]` is whichever it was.
  for (const int direction : {1, -1}) {
    const bool turned =
        std::any_of(measured.begin(), measured.end(),
                    [direction](const Measured& m) { return m.direction == direction; });
    if (!turned) {
      continue;
    }
    auto fit = FitStretches(measured, direction);
    if (!fit) {
      return Refuse(result, Refusal::SpeedNotSteady, kNoSteadyTurn);
    }
    directions.push_back(std::move(*fit));
  }
  std::vector<std::vector<double>> leftovers;
  std::vector<HarmonicMatrix> covariances;
  for (const StretchFit& direction : directions) {
    // Where this direction's sequences begin. The subspan from here keeps the noise of one
    // direction out of the other's covariance, and it is made after `AddLeftovers` because growing
    // the vector may move its elements.
    const std::size_t first = leftovers.size();
    AddLeftovers(direction.stretches, direction.fit, leftovers);
    covariances.push_back(HarmonicCovarianceOf(std::span(leftovers).subspan(first), direction));
  }
  // 200 readouts a turn give a window of 50; the fewest let through above, 32, give 8.
  const std::size_t window = std::max(
      kFewestInWindow, static_cast<std::size_t>(std::lround(result.readoutsPerTurn / 4.0)));
  const Stray stray = StrayOf(leftovers, window);
  if (!stray.Steady()) {
    return Refuse(result, Refusal::SpeedNotSteady,
                  "The speed was not steady: the angle strayed " +
                      Fixed(stray.largestCounts * kDegreesPerCount, 2) +
                      "° from a steady turn, where its noise explains " +
                      Fixed(stray.allowedCounts * kDegreesPerCount, 2) + "°.");
  }
  // Taken from the separate fits, so that a difference between the directions does not pass for
  // noise.
  result.noiseDegrees = RootMeanSquare(leftovers) * kDegreesPerCount;

  // The error both directions share.
  result.bothDirections = directions.size() == 2;
  // With one direction its own fit already covers every measured stretch, so it serves as the
  // shared one without fitting again.
  std::optional<StretchFit> shared = directions[0];
  if (result.bothDirections) {
    // Direction 0 takes all stretches: each keeps its own steady turn, but one set of harmonics
    // has to suit both ways.
    shared = FitStretches(measured, 0);
    if (!shared) {
      return Refuse(result, Refusal::SpeedNotSteady, kNoSteadyTurn);
    }
    // Compares the separate fits, as the shared one has a single set of harmonics and no
    // difference to show. This is in degrees already, while the floor below comes in counts and is
    // converted.
    result.hysteresisDegrees =
        LargestDifference(directions[0].fit.harmonics, directions[1].fit.harmonics);
    result.hysteresisFloorDegrees =
        HysteresisNoiseFloorCounts(covariances[0], covariances[1]) * kDegreesPerCount;
  }
  FillErrorCurve(result, shared->stretches, shared->fit);
  FillTurning(result, shared->stretches, shared->fit);
  result.harmonics.assign(shared->fit.harmonics.begin(), shared->fit.harmonics.end());
  result.peakToPeakDegrees = PeakToPeak(result.harmonics);
  return result;
}

}  // namespace orvexa::analysis
