/*
 * Turns noise and linearity results into the plain text of the lab's labels. Both result texts
 * open with the tally of readouts and return early for a refused result, so its figures stay out
 * of the window. Further lines bring their newline in front, which leaves no blank line at the
 * end. Nothing here measures or keeps state: the numbers are taken from the result and only
 * rounded.
 */
#include "lab/LabFigures.h"

#include "analysis/HysteresisFloor.h"
#include "chip/NumberFormat.h"

namespace orvexa::lab {

namespace {

using chip::FormatFixed;
using chip::FormatInteger;

// One count is 360 / 4096, about 0.088 degrees, so three decimals still show steps smaller than a
// count.
std::string Degrees(double degrees, int decimals = 3) {
  return FormatFixed(degrees, decimals) + "°";
}

// The separator depends on whether the order is odd, not on the place in the list: H1 starts a
// line and H2 joins it. The newline before H1 also parts the list from its heading.
std::string HarmonicsText(const std::vector<analysis::Harmonic>& harmonics) {
  std::string text;
  for (const analysis::Harmonic& harmonic : harmonics) {
    // Two a line, so that eight take four lines.
    text += harmonic.order % 2 == 1 ? "\n" : "    ";
    text += "H" + FormatInteger(harmonic.order) + " " + Degrees(harmonic.amplitudeDegrees) +
            " at " + Degrees(harmonic.phaseDegrees, 1);
  }
  return text;
}

}  // namespace

std::string ReadoutsText(int taken, int failed) {
  return FormatInteger(taken) + (taken == 1 ? " readout, " : " readouts, ") +
         FormatInteger(failed) + " failed";
}

std::string NoiseFiguresText(const analysis::NoiseResult& r) {
  std::string text = "Readouts: " + FormatInteger(r.samples) + " in " +
                     FormatFixed(r.durationSeconds, 1) + " s, " + FormatInteger(r.failed) +
                     " failed";
  if (r.Refused()) {
    return text;
  }
  text += "\nMean: " + FormatFixed(r.meanCounts, 1) + " counts = " + Degrees(r.meanDegrees, 2);
  text += "\nStandard deviation: " + FormatFixed(r.stdCounts, 2) +
          " counts = " + Degrees(r.stdDegrees) +
          " (as read: " + FormatFixed(r.readoutStdCounts, 2) + " counts)";
  text += "\nPeak-to-peak: " + FormatInteger(r.peakToPeakCounts) +
          " counts = " + Degrees(r.peakToPeakDegrees);
  return text;
}

std::string LinearityFiguresText(const analysis::LinearityResult& r) {
  std::string text =
      "Readouts: " + FormatInteger(r.samples) + ", " + FormatInteger(r.failed) + " failed";
  if (!r.stoppedShort.empty()) {
    text += "\n" + r.stoppedShort;
  }
  if (r.Refused()) {
    return text;
  }
  text += ", " + FormatInteger(r.used) + " measured";
  text += "\nTurned: " + FormatFixed(r.turns, 2) + " turns" +
          (r.bothDirections ? " both ways (" + FormatFixed(r.turnsByDirection.rising, 2) +
                                  " rising, " + FormatFixed(r.turnsByDirection.falling, 2) +
                                  " falling)"
                            : "") +
          " at " + FormatFixed(r.speedTurnsPerSecond, 3) +
          " turns/s (drift " + FormatFixed(r.speedChangePercent, 1) + "%), " +
          FormatFixed(r.readoutsPerTurn, 0) + " readouts a turn";
  text += "\nNon-linearity (peak-to-peak of harmonics 1 to 8): " + Degrees(r.peakToPeakDegrees);
  text += "\nError curve peak-to-peak, noise and all: " + Degrees(r.curvePeakToPeakDegrees);
  text += "\nNoise left over: " + Degrees(r.noiseDegrees);
  // The text weighs the gap against its floor, so the line is left out unless both values are
  // there.
  if (r.hysteresisDegrees && r.hysteresisFloorDegrees) {
    text += "\nHysteresis (gap between the two directions): " +
            analysis::HysteresisText(*r.hysteresisDegrees, *r.hysteresisFloorDegrees);
  }
  text += "\nHarmonics, amplitude at phase:" + HarmonicsText(r.harmonics);
  return text;
}

}  // namespace orvexa::lab
