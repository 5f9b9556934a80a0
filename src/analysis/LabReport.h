#pragma once

#include <string>

#include "analysis/JsonWriter.h"
#include "analysis/LinearityMeasurement.h"
#include "analysis/NoiseMeasurement.h"

// The lab's figures as files: JSON objects of every figure and the error
// curve as CSV. Refused measurements carry "refusal" (a fixed name) and
// "refused" (the sentence for the user) in place of their figures.
namespace orvexa::analysis {

// Each measurement starts with where it was measured (`WriteProvenance`:
// "time", "box", "address", "program_version").

// Noise: "samples", "failed", "moved_counts", "mean_counts", "mean_deg",
// "std_counts", "std_deg", "readout_std_counts", "peak_to_peak_counts",
// "peak_to_peak_deg", "duration_s", "histogram" and "magnet".
void WriteNoise(JsonWriter& json, const NoiseResult& result);
std::string NoiseJson(const NoiseResult& result);

// Linearity: "samples", "failed", "turns_asked", "directions_asked" ("one
// way" or "both ways"), "turns_rising", "turns_falling", "stopped_short"
// when the run ended short of the turns asked, then "used", "turns",
// "both_directions", "speed_turns_per_s", "speed_change_percent",
// "readouts_per_turn", "peak_to_peak_deg", "curve_peak_to_peak_deg",
// "noise_deg", "harmonics" (objects of "order", "amplitude_deg",
// "phase_deg"), when both directions were turned "hysteresis_deg" with
// "hysteresis_noise_floor_deg" and "hysteresis_above_noise_floor",
// "magnet", and with `withCurve` the "error_curve" (objects of "angle_deg",
// "error_deg", "direction").
void WriteLinearity(JsonWriter& json, const LinearityResult& result, bool withCurve);
std::string LinearityJson(const LinearityResult& result, bool withCurve = false);

// The error curve sorted by angle: a header line "angle_deg,error_deg",
// then one line per readout, in degrees.
std::string ErrorCurveCsv(const LinearityResult& result);

}  // namespace orvexa::analysis
