/*
 * Builds JSON text by appending to one string, and checks and encodes what goes into it. Fields
 * pass through `Key`, which puts in the comma and the quoted key, before their value is appended.
 * `TextOrHex` lets `IsUtf8` choose between an escaped text and hex digits. The closing brace goes
 * only into the string handed out, never into the one being built.
 */
#include "capture/JsonLine.h"

#include <array>
#include <charconv>

namespace orvexa::capture {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The length of the UTF-8 sequence that starts at `at`, or 0 when it is not
// well-formed (overlong forms, surrogates and code points past U+10FFFF
// are not).
std::size_t SequenceLength(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  std::size_t length = 0;
  // The range of the second byte, the only one that depends on the lead. After E0 it starts at A0,
  // since E0 80 80 would be overlong; after ED it ends at 9F, since ED A0 80 would be a surrogate.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead < 0x80) {
    return 1;
  }
  // C0 and C1 could only start overlong forms, so they end in the 0 below, as a stray continuation
  // byte does.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  // Must come before the loop, which indexes without a bound of its own.
  if (bytes.size() - at < length) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[at + i]);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
      return 0;
    }
  }
  return length;
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = SequenceLength(bytes, at);
    if (length == 0) {
      return false;
    }
    at += length;
  }
  return true;
}

std::string QuotedText(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  for (const char c : text) {
    // Where `char` is signed, bytes from 0x80 up are negative and would pass for control
    // characters below.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          quoted += "\\u00";
          quoted += kHexDigits[byte >> 4];
          quoted += kHexDigits[byte & 0xF];
        } else {
          quoted += c;
        }
    }
  }
  quoted += '"';
  return quoted;
}

std::string HexText(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    text += kHexDigits[byte >> 4];
    text += kHexDigits[byte & 0xF];
  }
  return text;
}

void JsonLine::Key(std::string_view key) {
  // A size of 1 is the opening brace alone, so the first field gets no comma.
  if (text_.size() > 1) {
    text_ += ',';
  }
  text_ += '"';
  // The key is not escaped, so it must hold no quote, backslash or control character.
  text_ += key;
  text_ += "\":";
}

JsonLine& JsonLine::Number(std::string_view key, std::uint64_t value) {
  Key(key);
  // The longest value, 18446744073709551615, has 20 digits, so the conversion always fits.
  std::array<char, 24> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  text_.append(digits.data(), end);
  return *this;
}

JsonLine& JsonLine::SignedNumber(std::string_view key, std::int64_t value) {
  Key(key);
  // The lowest value takes 20 characters with its sign.
  std::array<char, 24> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  text_.append(digits.data(), end);
  return *this;
}

JsonLine& JsonLine::Text(std::string_view key, std::string_view text) {
  Key(key);
  text_ += QuotedText(text);
  return *this;
}

JsonLine& JsonLine::TextOrHex(std::string_view key, std::string_view bytes) {
  if (IsUtf8(bytes)) {
    return Text(key, bytes);
  }
  Key(std::string(key) + "_hex");
  text_ += '"';
  text_ += HexText({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  text_ += '"';
  return *this;
}

JsonLine& JsonLine::Hex(std::string_view key, std::span<const std::uint8_t> bytes) {
  Key(key);
  text_ += '"';
  text_ += HexText(bytes);
  text_ += '"';
  return *this;
}

JsonLine& JsonLine::Raw(std::string_view key, std::string_view json) {
  Key(key);
  text_ += json;
  return *this;
}

std::string JsonLine::Object() const {
  // Works on a copy, so fields can still be added afterwards.
  return text_ + '}';
}

std::string JsonLine::Line() const {
  return text_ + "}\n";
}

}  // namespace orvexa::capture
