#pragma once

#include <string>

#include "analysis/LinearityMeasurement.h"
#include "analysis/NoiseMeasurement.h"

// The Lab window's run bar: what a run has taken, what it waits for, and
// how it ended.
namespace orvexa::lab {

// What the Lab window knows of the readouts a run is fed.
struct ReadoutFlow {
  int taken = 0;
  int failed = 0;
  int failedInARow = 0;
  // The readout is not current: the main window takes none, or they fail.
  bool stale = false;
  std::string lastReadoutAt{};  // the time of day of the last that succeeded
};

// "Noise at rest: 12 of 200 readouts, 0 failed".
std::string NoiseRunText(const analysis::NoiseMeasurement& run, const ReadoutFlow& flow);
// "Linearity: 1.23 of 2.0 turns, 40 readouts, 0 failed"; with the turns of
// each direction once both have been turned, or both were asked.
std::string LinearityRunText(const analysis::LinearityMeasurement& run, const ReadoutFlow& flow);

// What a run waits for when it does not get on, beginning "Waiting for ";
// empty while it does. The readouts come first: a run gets none while
// "Continuously refreshed" is unticked, the box is gone or the chip is not
// powered; then what the measurement itself waits for (`measurementWaiting`).
std::string WaitingText(const ReadoutFlow& flow, const std::string& measurementWaiting);

// How a run ended: "done" with its figures, stopped short of what was
// asked, or no figures.
std::string NoiseEndText(const analysis::NoiseResult& result, int asked, const ReadoutFlow& flow);
std::string LinearityEndText(const analysis::LinearityResult& result, const ReadoutFlow& flow);

}  // namespace orvexa::lab
