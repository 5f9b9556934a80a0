/*
 * Builds JSON in one string, with a stack of open levels that decides commas, line breaks and
 * indentation. Keys, values and opening brackets first pass through Separate(), which looks at the
 * innermost level; a key sets a flag so that its value follows on the same line. An object with
 * one field "a" of 1 becomes a brace, a line indented by two blanks with "a": 1, and a closing
 * brace on its own line. Callers must pair begins with ends and put a key ahead of each value in
 * an object, as neither is checked.
 */
#include "analysis/JsonWriter.h"

#include <array>
#include <charconv>
#include <cmath>

namespace orvexa::analysis {

namespace {

constexpr int kSignificantDigits = 7;
constexpr std::size_t kIndent = 2;

// The length of the well-formed UTF-8 sequence that starts at `text[at]`
// (Unicode's table 3-7: no overlong forms, no surrogates, nothing above
// U+10FFFF), or 0 when the byte starts none.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) {
    // Past the end this gives 0, which is no continuation byte, so a sequence cut off by the end
    // of the text counts as malformed.
    return at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0u;
  };
  const unsigned first = byte(0);
  const auto continuation = [&](std::size_t k, unsigned low = 0x80, unsigned high = 0xBF) {
    return byte(k) >= low && byte(k) <= high;
  };
  if (first < 0x80) {
    return 1;
  }
  // 0xC0 and 0xC1 are left out because they could start only overlong forms of ASCII characters.
  if (first >= 0xC2 && first <= 0xDF) {
    return continuation(1) ? 2 : 0;
  }
  if (first >= 0xE0 && first <= 0xEF) {
    const unsigned low = first == 0xE0 ? 0xA0 : 0x80;
    const unsigned high = first == 0xED ? 0x9F : 0xBF;
    return continuation(1, low, high) && continuation(2) ? 3 : 0;
  }
  if (first >= 0xF0 && first <= 0xF4) {
    const unsigned low = first == 0xF0 ? 0x90 : 0x80;
    const unsigned high = first == 0xF4 ? 0x8F : 0xBF;
    return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
  }
  return 0;
}

}  // namespace

JsonWriter& JsonWriter::BeginObject(Layout layout) {
  return Begin('{', layout);
}

JsonWriter& JsonWriter::EndObject() {
  return End('}');
}

JsonWriter& JsonWriter::BeginArray(Layout layout) {
  return Begin('[', layout);
}

JsonWriter& JsonWriter::EndArray() {
  return End(']');
}

JsonWriter& JsonWriter::Begin(char bracket, Layout layout) {
  Separate();
  text_ += bracket;
  // Inline is inherited: an indented object begun inside an inline array still stays on that
  // array's line.
  const bool inlined = layout == Layout::Inline || (!levels_.empty() && levels_.back().inlined);
  levels_.push_back({inlined, true});
  return *this;
}

JsonWriter& JsonWriter::End(char bracket) {
  if (levels_.empty()) {
    return *this;
  }
  const Level level = levels_.back();
  levels_.pop_back();
  // The level is popped before the line break, so the bracket lines up with the line that opened
  // it; an empty object stays as {}.
  if (!level.empty && !level.inlined) {
    NewLine();
  }
  text_ += bracket;
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
  Separate();
  Quoted(key);
  text_ += ": ";
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::Value(std::string_view text) {
  Separate();
  Quoted(text);
  return *this;
}

JsonWriter& JsonWriter::Value(double number) {
  Separate();
  if (!std::isfinite(number)) {
    text_ += "null";
    return *this;
  }
  // Seven digits with sign, point and exponent, such as -1.234568e-308, take 14 characters, so the
  // buffer can't run out and the conversion's error code needs no look.
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number,
                                    std::chars_format::general, kSignificantDigits);
  text_.append(buffer.data(), result.ptr);
  return *this;
}

JsonWriter& JsonWriter::Value(int number) {
  Separate();
  text_ += std::to_string(number);
  return *this;
}

JsonWriter& JsonWriter::Null() {
  Separate();
  text_ += "null";
  return *this;
}

JsonWriter& JsonWriter::Value(bool flag) {
  Separate();
  text_ += flag ? "true" : "false";
  return *this;
}

std::string JsonWriter::Text() const {
  // Works on a copy and closes no open levels, so the text is complete JSON only after the last
  // end call.
  return text_ + "\n";
}

void JsonWriter::Separate() {
  if (afterKey_) {
    afterKey_ = false;  // the value that goes with the key
    return;
  }
  if (levels_.empty()) {
    return;
  }
  Level& level = levels_.back();
  if (!level.empty) {
    text_ += ',';
  }
  if (level.inlined) {
    if (!level.empty) {
      text_ += ' ';
    }
  } else {
    NewLine();
  }
  level.empty = false;
}

void JsonWriter::NewLine() {
  text_ += '\n';
  text_.append(levels_.size() * kIndent, ' ');
}

void JsonWriter::Quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  text_ += '"';
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    const std::size_t length = Utf8SequenceLength(text, at);
    if (length == 0) {
      // A byte that is no UTF-8 (a file name in another encoding) as the
      // lone surrogate U+DC80 to U+DCFF, so the text stays JSON and the
      // byte can be told back, as Python's "surrogateescape" does.
      const auto byte = static_cast<unsigned char>(c);
      text_ += "\\udc";
      text_ += kHex[byte >> 4];
      text_ += kHex[byte & 0xF];
      ++at;
      continue;
    }
    if (length > 1) {
      text_.append(text.substr(at, length));
      at += length;
      continue;
    }
    ++at;
    switch (c) {
      case '"':
        text_ += "\\\"";
        break;
      case '\\':
        text_ += "\\\\";
        break;
      case '\n':
        text_ += "\\n";
        break;
      case '\r':
        text_ += "\\r";
        break;
      case '\t':
        text_ += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          text_ += "\\u00";
          text_ += kHex[(c >> 4) & 0xF];
          text_ += kHex[c & 0xF];
        } else {
          text_ += c;
        }
    }
  }
  text_ += '"';
}

}  // namespace orvexa::analysis
