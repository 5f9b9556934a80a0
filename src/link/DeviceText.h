#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvexa::link {

// The text of a fixed-size field of the device list: up to the first zero
// byte, never beyond the field, with every byte sequence that is not valid
// UTF-8 replaced by U+FFFD, so the result is always valid UTF-8.
std::string FieldText(const char* field, std::size_t fieldSize);

template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  return FieldText(field, N);
}

// Whether `text` contains `needle`, comparing the letters A to Z without
// regard to case.
bool ContainsIgnoringCase(std::string_view text, std::string_view needle);

}  // namespace orvexa::link
