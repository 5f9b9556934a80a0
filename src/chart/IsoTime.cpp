#include "chart/IsoTime.h"

#include "platform/IsoTime.h"

namespace orvexa::chart {

// The command line writes the same times into its readouts.
std::string IsoUtcText(std::int64_t epochMs) {
  return platform::IsoUtcText(epochMs);
}

}  // namespace orvexa::chart
