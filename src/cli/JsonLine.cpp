/*
 * Copies JSON text character by character, noting whether it is inside a string, so that blanks
 * are dropped or added only between tokens.
 */
#include "cli/JsonLine.h"

namespace orvexa::cli {

std::string OneLineJson(std::string_view json) {
  std::string line;
  line.reserve(json.size());
  bool inString = false;
  bool escaped = false;
  for (const char c : json) {
    if (inString) {
      line += c;
      // The character after a backslash is copied unjudged, so an escaped quote does not end the
      // string.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case ' ':
      case '\t':
      case '\r':
      case '\n':
        break;
      case ':':
        line += ": ";
        break;
      case ',':
        line += ", ";
        break;
      case '"':
        inString = true;
        line += c;
        break;
      default:
        line += c;
    }
  }
  return line;
}

}  // namespace orvexa::cli
