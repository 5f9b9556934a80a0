#pragma once

#include <string_view>

namespace orvexa::analysis {

// Why a measurement gives no figures. The result carries a sentence for the
// user with the numbers that made it refuse.
enum class Refusal {
  None,
  NoReadouts,             // not one readout succeeded
  MagnetNotInRange,       // a readout of the run showed "too close", "too far" or "Error"
  LessThanOneTurn,        // no stretch in one direction reached a whole turn
  TooFewReadoutsPerTurn,  // fewer than 32 readouts a turn: the magnet turned too fast
  SpeedNotSteady,         // the angle strayed from a steady turn
  MagnetMoved,            // a noise run's magnet was not at rest
};

// A short fixed name for files and scripts, e.g. "less_than_one_turn".
std::string_view RefusalCode(Refusal refusal);

}  // namespace orvexa::analysis
