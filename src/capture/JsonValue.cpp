/*
 * Turns JSON text into a tree of values by recursive descent, in one pass that never backs up.
 * `Value` picks the method for a kind of value by its first character, and `Object` and `Array`
 * call `Value` again for what they hold. The methods share the position and the first error, and a
 * false result goes straight up to `Document`, which adds the column. Numbers stay as text in the
 * tree until `Unsigned` is asked to convert one.
 */
#include "capture/JsonValue.h"

#include <charconv>
#include <limits>

#include "capture/JsonLine.h"

namespace orvexa::capture {

namespace {

// A capture's records nest three deep (a line, its device list, an entry).
constexpr int kMaxDepth = 8;

// Good for one document, as position and error are never reset. It keeps a view, so the text must
// outlive it.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::optional<JsonValue> Document(std::string* error) {
    JsonValue value;
    SkipBlanks();
    if (Value(value, 0)) {
      SkipBlanks();
      // A second value on the same line, as in `{} {}`, is an error and not ignored.
      if (at_ == text_.size()) {
        return value;
      }
      Fail("more after the value");
    }
    // The column counts bytes from 1, at the place where parsing stopped: `[1 2]` fails at the 2,
    // with `at_` at 3, and so reports column 4.
    if (error != nullptr) {
      *error = error_ + " at column " + std::to_string(at_ + 1);
    }
    return std::nullopt;
  }

 private:
  bool Fail(std::string what) {
    if (error_.empty()) {
      error_ = std::move(what);
    }
    return false;
  }

  bool AtEnd() const { return at_ >= text_.size(); }
  // Has no bound of its own; callers check `AtEnd` first.
  char Peek() const { return text_[at_]; }

  void SkipBlanks() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) {
      ++at_;
    }
  }

  bool Literal(std::string_view word) {
    // `substr` stops at the end of the text, so a word cut short, such as `tru`, just compares
    // unequal.
    if (text_.substr(at_, word.size()) != word) {
      return Fail("not JSON");
    }
    at_ += word.size();
    return true;
  }

  // Expects a fresh `value`: for `null` it sets nothing, and for `false` it relies on `boolean`
  // being false already.
  bool Value(JsonValue& value, int depth) {
    if (AtEnd()) {
      return Fail("the text ends where a value should be");
    }
    switch (Peek()) {
      case '{':
        return Object(value, depth + 1);
      case '[':
        return Array(value, depth + 1);
      case '"':
        value.type = JsonValue::Type::String;
        return String(value.text);
      case 't':
        value.type = JsonValue::Type::Bool;
        value.boolean = true;
        return Literal("true");
      case 'f':
        value.type = JsonValue::Type::Bool;
        return Literal("false");
      case 'n':
        return Literal("null");
      // Whatever starts no other kind goes to `Number`, which refuses it unless it is a '-' or a
      // digit.
      default:
        value.type = JsonValue::Type::Number;
        return Number(value.text);
    }
  }

  bool Object(JsonValue& value, int depth) {
    // The outermost object or array has depth 1, so eight may nest and the ninth is refused before
    // it recurses.
    if (depth > kMaxDepth) {
      return Fail("nested too deep");
    }
    value.type = JsonValue::Type::Object;
    ++at_;
    SkipBlanks();
    if (!AtEnd() && Peek() == '}') {
      ++at_;
      return true;
    }
    for (;;) {
      SkipBlanks();
      std::string key;
      if (AtEnd() || Peek() != '"') {
        return Fail("a key should be here");
      }
      if (!String(key)) {
        return false;
      }
      // Looked up before the value is parsed. `Member` would only ever find the first of two equal
      // keys, so a second one is refused and not silently lost.
      if (value.Member(key) != nullptr) {
        return Fail("the key \"" + key + "\" appears twice");
      }
      SkipBlanks();
      if (AtEnd() || Peek() != ':') {
        return Fail("a ':' should be here");
      }
      ++at_;
      SkipBlanks();
      JsonValue member;
      if (!Value(member, depth)) {
        return false;
      }
      value.members.push_back({std::move(key), std::move(member)});
      SkipBlanks();
      if (AtEnd()) {
        return Fail("the text ends inside an object");
      }
      if (Peek() == '}') {
        ++at_;
        return true;
      }
      if (Peek() != ',') {
        return Fail("a ',' or '}' should be here");
      }
      // The loop now demands a key, so a trailing comma as in `{"a":1,}` is refused.
      ++at_;
    }
  }

  bool Array(JsonValue& value, int depth) {
    if (depth > kMaxDepth) {
      return Fail("nested too deep");
    }
    value.type = JsonValue::Type::Array;
    ++at_;
    SkipBlanks();
    if (!AtEnd() && Peek() == ']') {
      ++at_;
      return true;
    }
    for (;;) {
      SkipBlanks();
      JsonValue item;
      if (!Value(item, depth)) {
        return false;
      }
      value.items.push_back(std::move(item));
      SkipBlanks();
      if (AtEnd()) {
        return Fail("the text ends inside an array");
      }
      if (Peek() == ']') {
        ++at_;
        return true;
      }
      if (Peek() != ',') {
        return Fail("a ',' or ']' should be here");
      }
      // Another value must follow: in `[1,]` the bracket reaches `Number` and fails there.
      ++at_;
    }
  }

  bool Digits() {
    const std::size_t start = at_;
    while (!AtEnd() && Peek() >= '0' && Peek() <= '9') {
      ++at_;
    }
    return at_ > start || Fail("a digit should be here");
  }

  // Checks the grammar only and keeps the literal as written, so that large whole numbers lose no
  // digits to a floating-point type.
  bool Number(std::string& literal) {
    const std::size_t start = at_;
    if (!AtEnd() && Peek() == '-') {
      ++at_;
    }
    if (AtEnd() || Peek() < '0' || Peek() > '9') {
      return Fail("not JSON");
    }
    // Nothing but a fraction or an exponent may follow a leading zero. For `01` the literal ends
    // after the 0, and the caller then fails on the 1.
    if (Peek() == '0') {
      ++at_;
    } else if (!Digits()) {
      return false;
    }
    if (!AtEnd() && Peek() == '.') {
      ++at_;
      if (!Digits()) {
        return false;
      }
    }
    if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
      ++at_;
      if (!AtEnd() && (Peek() == '+' || Peek() == '-')) {
        ++at_;
      }
      if (!Digits()) {
        return false;
      }
    }
    literal.assign(text_.substr(start, at_ - start));
    return true;
  }

  bool HexQuad(std::uint32_t& code) {
    // `at_` never passes the end of the text, so the subtraction cannot wrap, and the loop below
    // needs no further check.
    if (text_.size() - at_ < 4) {
      return Fail("the text ends inside an escape");
    }
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      code <<= 4;
      if (c >= '0' && c <= '9') {
        code |= static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        code |= static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        code |= static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        return Fail("a \\u escape needs four hex digits");
      }
    }
    return true;
  }

  // Puts the top bits in the lead byte and six bits in each byte after it: E9 gives C0|3 and
  // 80|29, the bytes C3 A9. `Escape` has already ruled out surrogates.
  static void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  bool Escape(std::string& out) {
    if (AtEnd()) {
      return Fail("the text ends inside an escape");
    }
    const char c = text_[at_++];
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out += c;
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        return Fail("an unknown escape");
    }
    std::uint32_t code = 0;
    if (!HexQuad(code)) {
      return false;
    }
    // A low half may only come after a high half, and that case is read further down.
    if (code >= 0xDC00 && code <= 0xDFFF) {
      return Fail("a lone surrogate");
    }
    if (code >= 0xD800 && code <= 0xDBFF) {
      std::uint32_t low = 0;
      if (text_.substr(at_, 2) != "\\u") {
        return Fail("a lone surrogate");
      }
      at_ += 2;
      if (!HexQuad(low)) {
        return false;
      }
      if (low < 0xDC00 || low > 0xDFFF) {
        return Fail("a lone surrogate");
      }
      // Each half carries ten bits: D83D DE00 gives 10000 + F400 + 200, the code point 1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(out, code);
    return true;
  }

  bool String(std::string& out) {
    // Steps over the opening quote, which the caller has seen.
    ++at_;
    out.clear();
    for (;;) {
      if (AtEnd()) {
        return Fail("the text ends inside a string");
      }
      const char c = text_[at_++];
      if (c == '"') {
        break;
      }
      if (static_cast<unsigned char>(c) < 0x20) {
        return Fail("a control character inside a string");
      }
      if (c != '\\') {
        out += c;
      } else if (!Escape(out)) {
        return false;
      }
    }
    // Bytes outside escapes were copied unchecked, so the whole decoded text is checked here,
    // once. `Text` can therefore write it out again.
    return IsUtf8(out) || Fail("a string that is not UTF-8");
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string error_;
};

}  // namespace

// Linear search; the pointer is good only as long as `members` is not changed.
const JsonValue* JsonValue::Member(std::string_view key) const {
  for (const Field& member : members) {
    if (member.key == key) {
      return &member.value;
    }
  }
  return nullptr;
}

// Gives nothing for `-0`, `1.0` and `1e3` as well: the value must be written in plain digits.
std::optional<std::uint64_t> JsonValue::Unsigned(std::uint64_t max) const {
  if (type != Type::Number || text.empty() || text.front() == '-') {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // `end` short of the text means a fraction or an exponent follows; `error` is set when the
  // number does not fit in 64 bits.
  if (error != std::errc() || end != text.data() + text.size() || value > max) {
    return std::nullopt;
  }
  return value;
}

std::optional<JsonValue> ParseJson(std::string_view text, std::string* error) {
  return Parser(text).Document(error);
}

}  // namespace orvexa::capture
