#pragma once

#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/JsonWriter.h"

namespace orvexa::cli {

// The value, or null when there is none (the writer writes a number that is
// not finite as null).
template <typename T>
void ValueOrNull(analysis::JsonWriter& json, const std::optional<T>& value) {
  if (value) {
    json.Value(*value);
  } else {
    json.Value(std::numeric_limits<double>::quiet_NaN());
  }
}

// A JSON text as the command line prints JSON: one line, without a line
// end, a blank after each ':' and ',' and none elsewhere outside the
// strings: {"key": 1, "list": [1, 2]}. Whatever wrote it, indented or
// packed, every command's JSON then looks the same.
std::string OneLineJson(std::string_view json);

}  // namespace orvexa::cli
