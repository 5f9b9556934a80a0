#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvexa::analysis {

// Writes JSON text as it is built up, indented two blanks a level. An array
// or object begun inline keeps all it holds on one line, for long lists of
// small records. Numbers are written with '.' whatever the locale, with
// seven significant digits; a number that is not finite is written null.
// A text's bytes that are no UTF-8 are written as \udc80 to \udcff (the
// byte plus 0xDC00), so the output is JSON whatever the text holds.
class JsonWriter {
 public:
  enum class Layout { Indented, Inline };

  JsonWriter& BeginObject(Layout layout = Layout::Indented);
  JsonWriter& EndObject();
  JsonWriter& BeginArray(Layout layout = Layout::Indented);
  JsonWriter& EndArray();

  JsonWriter& Key(std::string_view key);
  JsonWriter& Value(std::string_view text);
  JsonWriter& Value(const char* text) { return Value(std::string_view(text)); }
  JsonWriter& Value(double number);
  JsonWriter& Value(int number);
  JsonWriter& Value(bool flag);
  JsonWriter& Null();

  template <typename T>
  JsonWriter& Field(std::string_view key, const T& value) {
    Key(key);
    return Value(value);
  }

  // The text so far, with a line end after the outermost value.
  std::string Text() const;

 private:
  struct Level {
    bool inlined = false;
    bool empty = true;
  };

  JsonWriter& Begin(char bracket, Layout layout);
  JsonWriter& End(char bracket);
  // The comma and line break or blank that go ahead of a value or key.
  void Separate();
  void NewLine();
  void Quoted(std::string_view text);

  std::string text_;
  std::vector<Level> levels_;
  bool afterKey_ = false;
};

}  // namespace orvexa::analysis
