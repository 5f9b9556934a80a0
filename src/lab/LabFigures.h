#pragma once

#include <string>

#include "analysis/LinearityMeasurement.h"
#include "analysis/NoiseMeasurement.h"

// The lab's figures as the window shows them: one line a figure, degrees
// and counts with the decimals that tell them apart.
namespace orvexa::lab {

std::string NoiseFiguresText(const analysis::NoiseResult& result);
std::string LinearityFiguresText(const analysis::LinearityResult& result);

// "120 readouts, 2 failed": what a run has taken so far.
std::string ReadoutsText(int taken, int failed);

}  // namespace orvexa::lab
