/*
 * Builds the one-line texts that tell how a measurement run stands, what it waits for and how it
 * ended. The functions keep no state: each composes its string from the counts in ReadoutFlow and
 * the measurement or result passed in. Linearity texts get their turns from TurnsText, so a
 * running and an ended run word them alike.
 */
#include "lab/RunStatusText.h"

#include "chip/NumberFormat.h"
#include "lab/LabFigures.h"

namespace orvexa::lab {

namespace {

using analysis::Directions;
using chip::FormatFixed;
using chip::FormatInteger;

std::string Readouts(const ReadoutFlow& flow) {
  return ReadoutsText(flow.taken, flow.failed);
}

std::string TurnsText(const analysis::TurnsByDirection& turns, double asked,
                      Directions directions) {
  const std::string of = " of " + FormatFixed(asked, 1) + " turns";
  if (directions == Directions::BothWays) {
    return FormatFixed(turns.rising, 2) + " rising, " + FormatFixed(turns.falling, 2) +
           " falling" + of + " each way";
  }
  // Asked for one direction but turned in both: the sum would hide that the turns are split, so
  // 1.5 and 0.25 of 2 read "1.50 rising, 0.25 falling of 2.0 turns in one direction".
  if (turns.rising > 0.0 && turns.falling > 0.0) {
    return FormatFixed(turns.rising, 2) + " rising, " + FormatFixed(turns.falling, 2) +
           " falling" + of + " in one direction";
  }
  // At most one count is above zero here, so the sum is simply the direction turned, whichever it
  // was.
  return FormatFixed(turns.rising + turns.falling, 2) + of;
}

}  // namespace

std::string NoiseRunText(const analysis::NoiseMeasurement& run, const ReadoutFlow& flow) {
  return "Noise at rest: " + FormatInteger(flow.taken) + " of " + FormatInteger(run.Count()) +
         " readouts, " + FormatInteger(flow.failed) + " failed";
}

std::string LinearityRunText(const analysis::LinearityMeasurement& run, const ReadoutFlow& flow) {
  return "Linearity: " + TurnsText(run.TurnsSoFar(), run.Turns(), run.DirectionsAsked()) + ", " +
         Readouts(flow);
}

std::string WaitingText(const ReadoutFlow& flow, const std::string& measurementWaiting) {
  // Failures come before staleness, because failing readouts can also make the flow stale and this
  // text names the nearer cause.
  if (flow.failedInARow > 0) {
    return "Waiting for a readout that succeeds: " +
           (flow.failedInARow == 1 ? std::string("the last one failed")
                                   : "the last " + FormatInteger(flow.failedInARow) + " failed") +
           ". Is the chip on the bus and powered?";
  }
  if (flow.taken == 0 || flow.stale) {
    const std::string since =
        flow.lastReadoutAt.empty() ? "" : " (none since " + flow.lastReadoutAt + ")";
    return "Waiting for readouts" + since +
           ": the Lab measures those the main window takes while \"Continuously refreshed\" "
           "is ticked and the chip is powered.";
  }
  if (!measurementWaiting.empty()) {
    return "Waiting for " + measurementWaiting + ".";
  }
  return "";
}

std::string NoiseEndText(const analysis::NoiseResult& result, int asked, const ReadoutFlow& flow) {
  // Refusal is tested before the count, so a short run without figures never claims "figures of
  // those".
  if (result.Refused()) {
    return "Noise at rest: no figures, " + Readouts(flow);
  }
  if (flow.taken < asked) {
    return "Noise at rest: stopped at " + FormatInteger(flow.taken) + " of " +
           FormatInteger(asked) + " readouts, figures of those, " + FormatInteger(flow.failed) +
           " failed";
  }
  return "Noise at rest: done, " + Readouts(flow);
}

std::string LinearityEndText(const analysis::LinearityResult& result, const ReadoutFlow& flow) {
  if (result.Refused()) {
    return "Linearity: no figures, " +
           TurnsText(result.turnsByDirection, result.turnsAsked, result.directionsAsked) + ", " +
           Readouts(flow);
  }
  // Only whether stoppedShort is empty matters here; its text is not shown.
  if (!result.stoppedShort.empty()) {
    return "Linearity: stopped short at " +
           TurnsText(result.turnsByDirection, result.turnsAsked, result.directionsAsked) +
           ", figures of those, " + Readouts(flow);
  }
  return "Linearity: done, " + Readouts(flow);
}

}  // namespace orvexa::lab
