/*
 * Makes raw device-list bytes fit for display and comparison. FieldText cuts the field at its zero
 * byte and walks the rest, copying each sequence ValidSequenceLength accepts and replacing what it
 * rejects. ContainsIgnoringCase then searches such text by folding ASCII letters only.
 */
#include "link/DeviceText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace orvexa::link {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at the start of `bytes`, or 0.
std::size_t ValidSequenceLength(std::string_view bytes) {
  // Unsigned, because a plain char may be signed and bytes from 0x80 up would then compare as
  // negative.
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const auto continuation = [&](std::size_t i) {
    return i < bytes.size() && (byte(i) & 0xC0) == 0x80;
  };
  // The caller must pass at least one byte; the later ones are bounds-checked by continuation, so
  // a cut-off sequence gives 0.
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) {
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    return continuation(1) ? 2 : 0;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!continuation(1) || !continuation(2)) {
      return 0;
    }
    const std::uint8_t second = byte(1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F)) {
      return 0;  // overlong form or a surrogate
    }
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) {
      return 0;
    }
    const std::uint8_t second = byte(1);
    if ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
      return 0;  // overlong form or beyond U+10FFFF
    }
    return 4;
  }
  // Left over are stray continuation bytes, 0xC0 and 0xC1, which could only start overlong forms,
  // and 0xF5 upwards.
  return 0;
}

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string FieldText(const char* field, std::size_t fieldSize) {
  const void* zero = std::memchr(field, 0, fieldSize);
  const std::size_t length = zero != nullptr
                                 ? static_cast<std::size_t>(static_cast<const char*>(zero) - field)
                                 : fieldSize;
  std::string_view rest(field, length);
  std::string text;
  text.reserve(length);
  while (!rest.empty()) {
    const std::size_t valid = ValidSequenceLength(rest);
    if (valid == 0) {
      text += kReplacement;
      // Skip one byte only, so that a good character after it survives: 41 C3 42 becomes A,
      // U+FFFD, B.
      rest.remove_prefix(1);
    } else {
      text.append(rest.substr(0, valid));
      rest.remove_prefix(valid);
    }
  }
  return text;
}

bool ContainsIgnoringCase(std::string_view text, std::string_view needle) {
  const auto found = std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                                 [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
  // In an empty text an empty needle is found at begin, which equals end, so it needs its own
  // test.
  return needle.empty() || found != text.end();
}

}  // namespace orvexa::link
