#pragma once

#include <cstdint>
#include <string>

namespace orvexa::platform {

// The program's file version as two 32-bit words, most significant first:
// major.minor in the first, patch.build in the second.
struct FileVersion {
  std::uint32_t mostSignificant = 0;
  std::uint32_t leastSignificant = 0;
};

// The version this program was built as (the project version, four numbers).
FileVersion BuiltFileVersion();

// "a.b.c.d": the high and low halves of both words as unsigned decimals.
std::string FormatFileVersion(const FileVersion& version);

}  // namespace orvexa::platform
