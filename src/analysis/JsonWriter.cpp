#include "analysis/JsonWriter.h"

#include <array>
#include <charconv>
#include <cmath>

namespace orvexa::analysis {

namespace {

constexpr int kSignificantDigits = 7;
constexpr std::size_t kIndent = 2;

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
  for (const char c : text) {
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
          text_ += c;  // UTF-8 passes as it is
        }
    }
  }
  text_ += '"';
}

}  // namespace orvexa::analysis
