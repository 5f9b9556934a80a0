#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvexa::capture {

// A JSON value as read from a capture line.
struct JsonValue {
  enum class Type { Null, Bool, Number, String, Array, Object };
  struct Field;

  Type type = Type::Null;
  bool boolean = false;
  // String: the text, decoded; Number: the literal as written.
  std::string text;
  std::vector<JsonValue> items;
  std::vector<Field> members;

  // The member of an object, or null.
  const JsonValue* Member(std::string_view key) const;
  // A number written as a whole number from 0 to `max`, or nothing.
  std::optional<std::uint64_t> Unsigned(std::uint64_t max) const;
};

struct JsonValue::Field {
  std::string key;
  JsonValue value;
};

// Parses text that holds exactly one JSON value (RFC 8259), with blanks
// around it allowed. Nesting deeper than a capture's records ever go is
// refused, so that no input can exhaust the stack. On failure `error` says
// what is wrong and where.
std::optional<JsonValue> ParseJson(std::string_view text, std::string* error);

}  // namespace orvexa::capture
