#pragma once

#include <cstdint>
#include <string>

namespace orvexa::chart {

// A wall-clock time in milliseconds since 1970 as ISO 8601 in UTC with
// milliseconds: "2024-05-01T12:34:56.789Z".
std::string IsoUtcText(std::int64_t epochMs);

}  // namespace orvexa::chart
