#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orvexa::capture {

// Whether the bytes are well-formed UTF-8, as a JSON text must be.
bool IsUtf8(std::string_view bytes);

// Builds one JSON object on one line, its fields in the order they are
// added. Texts are escaped so that the line is valid JSON whatever they hold;
// a text must be UTF-8 (`TextOrHex` takes any bytes).
class JsonLine {
 public:
  JsonLine& Number(std::string_view key, std::uint64_t value);
  JsonLine& SignedNumber(std::string_view key, std::int64_t value);
  JsonLine& Text(std::string_view key, std::string_view text);
  // The text under `key` when it is UTF-8, else its bytes in hex under
  // `key` + "_hex", so that nothing of it is lost.
  JsonLine& TextOrHex(std::string_view key, std::string_view bytes);
  // Bytes as two lowercase hex digits each, no separators.
  JsonLine& Hex(std::string_view key, std::span<const std::uint8_t> bytes);
  // A value that is already JSON (an array or an object).
  JsonLine& Raw(std::string_view key, std::string_view json);

  // The object: "{...}".
  std::string Object() const;
  // The object and a line end.
  std::string Line() const;

 private:
  void Key(std::string_view key);

  std::string text_ = "{";
};

// A JSON string literal of UTF-8 text, with its quotes.
std::string QuotedText(std::string_view text);
std::string HexText(std::span<const std::uint8_t> bytes);

}  // namespace orvexa::capture
