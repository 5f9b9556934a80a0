#pragma once

#include <cstdint>
#include <string>

namespace orvexa::platform {

// A wall-clock time in milliseconds since 1970 as ISO 8601 in UTC with
// milliseconds: "2024-05-01T12:34:56.789Z".
std::string IsoUtcText(std::int64_t epochMs);

// The wall-clock time now, in milliseconds since 1970.
std::int64_t EpochMsNow();

}  // namespace orvexa::platform
