/*
 * Lays out noise and linearity results as JSON, and the error curve as CSV. The Write functions
 * add one complete object to a writer the caller owns, so a result can also be nested in a larger
 * document; the Json functions wrap them with a writer of their own. Both kinds of result start
 * with provenance and sample counts, then give either figures or a refusal, and carry the magnet
 * summary in both cases.
 */
#include "analysis/LabReport.h"

#include <algorithm>

#include "chip/NumberFormat.h"

namespace orvexa::analysis {

namespace {

constexpr int kCurveDecimals = 4;

// Writes the refusal twice over: a code for programs to compare and the sentence for people to
// read.
void WriteRefusal(JsonWriter& json, Refusal refusal, const std::string& reason) {
  json.Field("refusal", RefusalCode(refusal)).Field("refused", reason);
}

void WriteMagnet(JsonWriter& json, const MagnetSummary& magnet) {
  json.Key("magnet").BeginObject();
  json.Field("in_range", magnet.inRange)
      .Field("too_close", magnet.tooClose)
      .Field("too_far", magnet.tooFar)
      .Field("error", magnet.error);
  // With no readouts there is no lowest or highest AGC to report, so both fields are left out
  // rather than written with meaningless numbers.
  if (magnet.Readouts() > 0) {
    json.Field("agc_min_percent", AgcPercent(magnet.agcMin))
        .Field("agc_max_percent", AgcPercent(magnet.agcMax));
  }
  json.Field("verdict", MagnetVerdict(magnet)).EndObject();
}

}  // namespace

void WriteNoise(JsonWriter& json, const NoiseResult& result) {
  json.BeginObject();
  WriteProvenance(json, result.provenance);
  json.Field("samples", result.samples)
      .Field("failed", result.failed)
      .Field("moved_counts", result.movedCounts);
  // A refused result has no figures worth reading, so their keys are missing altogether; a reader
  // must check for "refusal" before looking for "mean_counts".
  if (result.Refused()) {
    WriteRefusal(json, result.refusal, result.refusalReason);
  } else {
    json.Field("mean_counts", result.meanCounts)
        .Field("mean_deg", result.meanDegrees)
        .Field("std_counts", result.stdCounts)
        .Field("std_deg", result.stdDegrees)
        .Field("readout_std_counts", result.readoutStdCounts)
        .Field("peak_to_peak_counts", result.peakToPeakCounts)
        .Field("peak_to_peak_deg", result.peakToPeakDegrees)
        .Field("duration_s", result.durationSeconds);
    json.Key("histogram").BeginArray();
    // Each bin goes on one line of its own: the array is indented, the objects in it are inline.
    for (const HistogramBin& bin : result.histogram) {
      json.BeginObject(JsonWriter::Layout::Inline)
          .Field("counts", bin.counts)
          .Field("readouts", bin.readouts)
          .EndObject();
    }
    json.EndArray();
  }
  WriteMagnet(json, result.magnet);
  json.EndObject();
}

std::string NoiseJson(const NoiseResult& result) {
  JsonWriter json;
  WriteNoise(json, result);
  return json.Text();
}

void WriteLinearity(JsonWriter& json, const LinearityResult& result, bool withCurve) {
  json.BeginObject();
  WriteProvenance(json, result.provenance);
  json.Field("samples", result.samples)
      .Field("failed", result.failed)
      .Field("turns_asked", result.turnsAsked)
      .Field("directions_asked",
             result.directionsAsked == Directions::BothWays ? "both ways" : "one way")
      .Field("turns_rising", result.turnsByDirection.rising)
      .Field("turns_falling", result.turnsByDirection.falling);
  // Written ahead of the refusal check, so a run that ended early says so even when it was also
  // refused.
  if (!result.stoppedShort.empty()) {
    json.Field("stopped_short", result.stoppedShort);
  }
  // This branch leaves early, so it has to write the magnet and close the object itself; a field
  // meant for refused results too must go above it.
  if (result.Refused()) {
    WriteRefusal(json, result.refusal, result.refusalReason);
    WriteMagnet(json, result.magnet);
    json.EndObject();
    return;
  }
  json.Field("used", result.used)
      .Field("turns", result.turns)
      .Field("both_directions", result.bothDirections)
      .Field("speed_turns_per_s", result.speedTurnsPerSecond)
      .Field("speed_change_percent", result.speedChangePercent)
      .Field("readouts_per_turn", result.readoutsPerTurn)
      .Field("peak_to_peak_deg", result.peakToPeakDegrees)
      .Field("curve_peak_to_peak_deg", result.curvePeakToPeakDegrees)
      .Field("noise_deg", result.noiseDegrees);
  json.Key("harmonics").BeginArray();
  for (const Harmonic& harmonic : result.harmonics) {
    json.BeginObject(JsonWriter::Layout::Inline)
        .Field("order", harmonic.order)
        .Field("amplitude_deg", harmonic.amplitudeDegrees)
        .Field("phase_deg", harmonic.phaseDegrees)
        .EndObject();
  }
  json.EndArray();
  // Hysteresis and its floor are optional and tested separately; a missing one leaves out its key
  // instead of giving null.
  if (result.hysteresisDegrees) {
    json.Field("hysteresis_deg", *result.hysteresisDegrees);
  }
  if (result.hysteresisFloorDegrees) {
    json.Field("hysteresis_noise_floor_deg", *result.hysteresisFloorDegrees)
        .Field("hysteresis_above_noise_floor", result.HysteresisAboveFloor());
  }
  WriteMagnet(json, result.magnet);
  // The curve has one entry per point and can be long, so it is left to the caller to ask for it.
  if (withCurve) {
    json.Key("error_curve").BeginArray();
    for (const ErrorPoint& point : result.errorCurve) {
      json.BeginObject(JsonWriter::Layout::Inline)
          .Field("angle_deg", point.angleDegrees)
          .Field("error_deg", point.errorDegrees)
          .Field("direction", point.direction)
          .EndObject();
    }
    json.EndArray();
  }
  json.EndObject();
}

std::string LinearityJson(const LinearityResult& result, bool withCurve) {
  JsonWriter json;
  WriteLinearity(json, result, withCurve);
  return json.Text();
}

std::string ErrorCurveCsv(const LinearityResult& result) {
  // Sorts a copy, as the result is const and its curve keeps its own order for the JSON.
  std::vector<ErrorPoint> points = result.errorCurve;
  // The stable sort keeps points at equal angles in the order they had in the curve, so the same
  // result gives the same file. Points of both directions end up mixed, and the CSV has no column
  // to tell them apart.
  std::stable_sort(points.begin(), points.end(), [](const ErrorPoint& a, const ErrorPoint& b) {
    return a.angleDegrees < b.angleDegrees;
  });
  std::string csv = "angle_deg,error_deg\n";
  for (const ErrorPoint& point : points) {
    csv += chip::FormatFixed(point.angleDegrees, kCurveDecimals);
    csv += ',';
    csv += chip::FormatFixed(point.errorDegrees, kCurveDecimals);
    csv += '\n';
  }
  return csv;
}

}  // namespace orvexa::analysis
