/*
 * Converts between paths and UTF-8 strings.
 */
#include "platform/PathText.h"

namespace orvexa::platform {

std::string PathText(const std::filesystem::path& path) {
  // char8_t is a type of its own, so the bytes are copied across unchanged.
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path PathFromText(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace orvexa::platform
