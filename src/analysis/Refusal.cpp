/*
 * Maps each reason for a refusal to its fixed name through a switch without a default.
 */
#include "analysis/Refusal.h"

namespace orvexa::analysis {

std::string_view RefusalCode(Refusal refusal) {
  switch (refusal) {
    case Refusal::None:
      return "none";
    case Refusal::NoReadouts:
      return "no_readouts";
    case Refusal::MagnetNotInRange:
      return "magnet_not_in_range";
    case Refusal::LessThanOneTurn:
      return "less_than_one_turn";
    case Refusal::TooFewReadoutsPerTurn:
      return "too_few_readouts_per_turn";
    case Refusal::SpeedNotSteady:
      return "speed_not_steady";
    case Refusal::MagnetMoved:
      return "magnet_moved";
  }
  // Reached only by a value that is none of the enumerators, such as one cast from an integer.
  return "unknown";
}

}  // namespace orvexa::analysis
