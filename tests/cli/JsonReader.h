/*
 * Parses a JSON text in one pass by recursive descent. ReadJson hands the text to a Reader, whose
 * Document reads one value and then insists that only blanks follow. Value picks the parser by the
 * first character, and objects and arrays call it again for their contents. All of them share the
 * position at_, which moves forward only. A false return passes up to Document and becomes an
 * empty result; nothing is rolled back, so a Reader serves for one text, once.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvexa::testing {

// A JSON value as the tests read the command line's output: a strict reader
// after RFC 8259, which refuses what a strict parser refuses (a stray byte
// that is no UTF-8, a control character in a string, a trailing comma, text
// after the value). Escapes \udc80 to \udcff standing alone are read back
// as the byte they stand for, as the command line writes a byte of a name
// that is no UTF-8.
struct JsonValue {
  enum class Type { Null, Bool, Number, String, Array, Object };

  // Tells which of the members below was filled; the others keep their defaults.
  Type type = Type::Null;
  bool flag = false;
  double number = 0.0;
  std::string text;  // a string's bytes
  std::vector<JsonValue> items;
  // Sorted by key, so the order in the text is lost.
  std::map<std::string, JsonValue> members;

  bool Has(const std::string& key) const { return members.contains(key); }
  // Throws std::out_of_range for a key that is absent, and so for any value that is no object,
  // instead of adding an empty member.
  const JsonValue& operator[](const std::string& key) const { return members.at(key); }
};

namespace json_detail {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<JsonValue> Document() {
    JsonValue value;
    if (!Value(value)) {
      return std::nullopt;
    }
    Blank();
    // Text left over refuses the whole: after "null x" the position is 5 of 6.
    return at_ == text_.size() ? std::optional<JsonValue>(std::move(value)) : std::nullopt;
  }

 private:
  void Blank() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }
  // Skips blanks first, which is what allows them around brackets, commas and colons. They stay
  // skipped even when the character does not match.
  bool Take(char c) {
    Blank();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool Word(std::string_view word) {
    // Near the end substr returns fewer characters, so the comparison fails without reading past
    // the text. What follows the word is not checked here: in "nullx" the x is refused by whoever
    // reads on.
    if (text_.substr(at_, word.size()) != word) {
      return false;
    }
    at_ += word.size();
    return true;
  }

  bool Value(JsonValue& value) {
    Blank();
    if (at_ >= text_.size()) {
      return false;
    }
    const char c = text_[at_];
    if (c == '{') {
      return Object(value);
    }
    if (c == '[') {
      return Array(value);
    }
    if (c == '"') {
      value.type = JsonValue::Type::String;
      return String(value.text);
    }
    if (Word("null")) {
      value.type = JsonValue::Type::Null;
      return true;
    }
    if (Word("true") || Word("false")) {
      value.type = JsonValue::Type::Bool;
      // The position is just past the word, so four back is the 't' of "true" but the 'a' of
      // "false".
      value.flag = text_[at_ - 4] == 't';
      return true;
    }
    // Whatever else comes is tried as a number, which refuses it unless it starts with a minus or
    // a digit.
    return Number(value);
  }

  bool Object(JsonValue& value) {
    value.type = JsonValue::Type::Object;
    ++at_;
    // The empty object is handled apart because the loop demands a member each time round. That is
    // also how "{\"a\":1,}" is refused.
    if (Take('}')) {
      return true;
    }
    do {
      Blank();
      std::string key;
      JsonValue member;
      // The quote is tested here because String skips its first character unseen. A key that
      // occurs twice makes the whole text invalid.
      if (at_ >= text_.size() || text_[at_] != '"' || !String(key) || !Take(':') ||
          !Value(member) || value.members.contains(key)) {
        return false;
      }
      value.members.emplace(std::move(key), std::move(member));
    } while (Take(','));
    return Take('}');
  }

  bool Array(JsonValue& value) {
    value.type = JsonValue::Type::Array;
    ++at_;
    if (Take(']')) {
      return true;
    }
    do {
      JsonValue item;
      // After a comma a value must follow: in "[1,]" the bracket ends up in Number, which finds no
      // digit.
      if (!Value(item)) {
        return false;
      }
      value.items.push_back(std::move(item));
    } while (Take(','));
    return Take(']');
  }

  bool Number(JsonValue& value) {
    const std::size_t start = at_;
    // Moves over a run of digits and returns how many there were, so that the callers can refuse
    // an empty run.
    const auto digits = [&] {
      const std::size_t from = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
        ++at_;
      }
      return at_ - from;
    };
    if (at_ < text_.size() && text_[at_] == '-') {
      ++at_;
    }
    const std::size_t integer = at_;
    // A zero may stand only alone before the point: "0" is one digit long and passes, "01" is two
    // and fails. The test for no digits comes first, as the position may then be at the end of the
    // text.
    if (digits() == 0 || (text_[integer] == '0' && at_ - integer > 1)) {
      return false;
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (digits() == 0) {
        return false;
      }
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) {
        ++at_;
      }
      if (digits() == 0) {
        return false;
      }
    }
    value.type = JsonValue::Type::Number;
    value.number = std::stod(std::string(text_.substr(start, at_ - start)));
    return true;
  }

  // Shifts bind tighter than the bit operators, so the lead byte takes the top bits of the code.
  // For 0xB0, the degree sign, that is 0xC0 | 2 = 0xC2, followed by 0x80 | 0x30 = 0xB0.
  static void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | code >> 6);
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | code >> 12);
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | code >> 18);
      out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Needs exactly four digits in either case: "00b0" gives 176. The length is checked up front, so
  // the loop cannot run off the end.
  bool Hex4(unsigned& code) {
    if (at_ + 4 > text_.size()) {
      return false;
    }
    code = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text_[at_++];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) {
        return false;
      }
      code = code * 16 + static_cast<unsigned>(digit);
    }
    return true;
  }

  // The length of the well-formed UTF-8 sequence at `at_`, or 0.
  std::size_t Utf8Length() const {
    const auto byte = [&](std::size_t k) {
      // Past the end this gives 0, which lies in no range asked for below, so a sequence cut short
      // is refused.
      return at_ + k < text_.size() ? static_cast<unsigned char>(text_[at_ + k]) : 0u;
    };
    const auto in = [&](std::size_t k, unsigned low, unsigned high) {
      return byte(k) >= low && byte(k) <= high;
    };
    const unsigned first = byte(0);
    // 0xC0 and 0xC1 could only start overlong forms of ASCII and are left out.
    if (first >= 0xC2 && first <= 0xDF) {
      return in(1, 0x80, 0xBF) ? 2 : 0;
    }
    if (first >= 0xE0 && first <= 0xEF) {
      // The second byte has a narrower range after two lead bytes: from 0xA0 after 0xE0, to bar
      // overlong forms, and up to 0x9F after 0xED, to bar surrogates.
      return in(1, first == 0xE0 ? 0xA0 : 0x80, first == 0xED ? 0x9F : 0xBF) && in(2, 0x80, 0xBF)
                 ? 3
                 : 0;
    }
    if (first >= 0xF0 && first <= 0xF4) {
      // Likewise from 0x90 after 0xF0, against overlong forms, and up to 0x8F after 0xF4, which
      // ends at U+10FFFF.
      return in(1, first == 0xF0 ? 0x90 : 0x80, first == 0xF4 ? 0x8F : 0xBF) && in(2, 0x80, 0xBF) &&
                     in(3, 0x80, 0xBF)
                 ? 4
                 : 0;
    }
    return 0;
  }

  // Appends the decoded bytes to `out` and stops just past the closing quote.
  bool String(std::string& out) {
    ++at_;  // the opening quote
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) {
        return false;
      }
      if (c >= 0x80) {
        const std::size_t length = Utf8Length();
        if (length == 0) {
          return false;
        }
        out.append(text_.substr(at_, length));
        at_ += length;
        continue;
      }
      ++at_;
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (at_ >= text_.size()) {
        return false;
      }
      const char escape = text_[at_++];
      switch (escape) {
        case '"':
        case '\\':
        case '/':
          out += escape;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned code = 0;
          if (!Hex4(code)) {
            return false;
          }
          if (code >= 0xD800 && code <= 0xDBFF && text_.substr(at_, 2) == "\\u") {
            at_ += 2;
            unsigned low = 0;
            if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) {
              return false;
            }
            AppendUtf8(out, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
          } else if (code >= 0xDC80 && code <= 0xDCFF) {
            out += static_cast<char>(code - 0xDC00);  // a byte that was no UTF-8
          } else if (code >= 0xD800 && code <= 0xDFFF) {
            return false;
          } else {
            AppendUtf8(out, code);
          }
          break;
        }
        default:
          return false;
      }
    }
    // The text ended before the closing quote.
    return false;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace json_detail

// The value of a whole JSON text, or nothing when it is no JSON.
inline std::optional<JsonValue> ReadJson(std::string_view text) {
  // The Reader only views the text, while the result owns copies of its strings and may outlive
  // it.
  return json_detail::Reader(text).Document();
}

}  // namespace orvexa::testing
