/*
 * Fits a steady turn to each stretch and one set of harmonics to all of them, by repeated linear
 * fits. FitTurnAlone first sets the time scale of a stretch and a turn without harmonics. Each
 * round then takes the harmonic terms at the angles of the latest turns and solves for turns and
 * harmonics together. The time scale stays fixed through the rounds, because the solved terms hold
 * only on it. One stretch that cannot be fitted leaves the whole fit without a result.
 */
#include "analysis/SteadyTurnFit.h"

#include <cmath>
#include <numbers>

#include "analysis/LeastSquares.h"
#include "analysis/SharedHarmonicSums.h"

namespace orvexa::analysis {

namespace {

// Each round moves the angle by what the last one found of the error; after
// three the change is far below a hundredth of a count.
constexpr int kRounds = 3;
constexpr double kRadiansPerCount = 2.0 * std::numbers::pi / kCountsPerTurn;

double Scaled(const SteadyTurn& turn, double seconds) {
  return (seconds - turn.middleSeconds) / turn.halfSpanSeconds;
}

TurnTerms TurnTermsAt(const SteadyTurn& turn, double seconds) {
  const double t = Scaled(turn, seconds);
  return {1.0, t, t * t};
}

// Order k + 1 has its cosine at 2k and its sine at 2k + 1, the places FitSteadyTurns reads them
// back from.
HarmonicTerms HarmonicTermsAt(double angleCounts) {
  const double radians = angleCounts * kRadiansPerCount;
  HarmonicTerms terms{};
  for (std::size_t k = 0; k < static_cast<std::size_t>(kHarmonicOrders); ++k) {
    const double order = static_cast<double>(k + 1);
    terms[2 * k] = std::cos(order * radians);
    terms[2 * k + 1] = std::sin(order * radians);
  }
  return terms;
}

void TakeTurnTerms(SteadyTurn& turn, std::span<const double> solution) {
  turn.offsetCounts = solution[0];
  turn.speedCounts = solution[1];
  turn.driftCounts = solution[2];
}

// The turn alone, with no error: where the rounds start.
std::optional<SteadyTurn> FitTurnAlone(std::span<const TrackedPoint> points) {
  SteadyTurn turn;
  // The first and last points stand for the ends, hence the need for time order: from 10 s to 14 s
  // the middle is 12 and the half span 2, so t runs from -1 to 1.
  turn.middleSeconds = (points.front().seconds + points.back().seconds) / 2.0;
  turn.halfSpanSeconds = (points.back().seconds - points.front().seconds) / 2.0;
  // A single point has no span to scale by. The negated test turns away a NaN as well.
  if (!(turn.halfSpanSeconds > 0.0)) {
    return std::nullopt;
  }
  LeastSquares fit(kTurnUnknowns);
  for (const TrackedPoint& point : points) {
    fit.AddRow(TurnTermsAt(turn, point.seconds), point.counts);
  }
  const auto solution = fit.Solve();
  if (!solution) {
    return std::nullopt;
  }
  TakeTurnTerms(turn, *solution);
  return turn;
}

}  // namespace

double SteadyTurn::CountsAt(double seconds) const {
  const double t = Scaled(*this, seconds);
  return offsetCounts + speedCounts * t + driftCounts * t * t;
}

// A speed of 1000 with a drift of 5 goes from 990 to 1010, a change of 20 / 1000 = 0.02. A
// negative result means that the magnet slowed down, whichever way it turned.
double SteadyTurn::SpeedChange() const {
  // The speed at t is speed + 2 drift t, from t = -1 to t = 1.
  return speedCounts != 0.0 ? 4.0 * driftCounts / speedCounts : 0.0;
}

double AngleDegrees(const SteadyTurn& turn, double seconds) {
  // The remainder takes the sign of the position, so -1024 of 4096 counts stays negative until a
  // turn is added: 3072 counts, or 270 degrees.
  double counts = std::fmod(turn.CountsAt(seconds), kCountsPerTurn);
  if (counts < 0.0) {
    counts += kCountsPerTurn;
  }
  return counts * kDegreesPerCount;
}

std::optional<SteadyTurnFit> FitSteadyTurns(
    std::span<const std::span<const TrackedPoint>> stretches) {
  SteadyTurnFit result;
  for (const auto& points : stretches) {
    // FitTurnAlone reads the first and last points, so there must be at least one.
    if (points.empty()) {
      return std::nullopt;
    }
    const auto turn = FitTurnAlone(points);
    if (!turn) {
      return std::nullopt;
    }
    result.turns.push_back(*turn);
  }
  const std::size_t turnUnknowns = kTurnUnknowns * stretches.size();
  for (int round = 0; round < kRounds; ++round) {
    SharedHarmonicSums fit(stretches.size());
    for (std::size_t s = 0; s < stretches.size(); ++s) {
      const SteadyTurn& turn = result.turns[s];
      // The measured counts carry the chip's error, so they serve as the value to fit, while the
      // angle comes from the fitted turn.
      for (const TrackedPoint& point : stretches[s]) {
        fit.Add(s, TurnTermsAt(turn, point.seconds), HarmonicTermsAt(turn.CountsAt(point.seconds)),
                point.counts);
      }
    }
    const auto solution = fit.Solve();
    const auto covariance = fit.HarmonicCovariance();
    if (!solution || !covariance) {
      return std::nullopt;
    }
    // Each round overwrites the last one's figures. The covariance stays in counts, while the
    // harmonics below are turned into degrees.
    result.harmonicCovariance = *covariance;
    const std::span<const double> solved(*solution);
    for (std::size_t s = 0; s < stretches.size(); ++s) {
      TakeTurnTerms(result.turns[s], solved.subspan(kTurnUnknowns * s, kTurnUnknowns));
    }
    for (std::size_t k = 0; k < static_cast<std::size_t>(kHarmonicOrders); ++k) {
      result.harmonics[k] =
          HarmonicOf(static_cast<int>(k + 1), solved[turnUnknowns + 2 * k] * kDegreesPerCount,
                     solved[turnUnknowns + 2 * k + 1] * kDegreesPerCount);
    }
  }
  return result;
}

}  // namespace orvexa::analysis
