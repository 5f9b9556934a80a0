/*
 * Turns a list of register differences into text lines, CSV rows or a JSON array, and
 * configuration words into a string of hexadecimal digits.
 */
#include "cli/DifferenceReport.h"

#include "analysis/JsonWriter.h"
#include "cli/Commands.h"

namespace orvexa::cli {

void PrintDifferencesText(std::ostream& out, const std::vector<RegisterDifference>& differences) {
  for (const RegisterDifference& difference : differences) {
    out << "differs: " << difference.Text() << '\n';
  }
}

void PrintDifferencesCsv(std::ostream& out, const std::vector<RegisterDifference>& differences) {
  // The header row is printed for an empty list too, whereas the text form then prints nothing.
  out << "register,expected,read,bits\n";
  for (const RegisterDifference& difference : differences) {
    std::string bits;
    for (const int bit : difference.BitNumbers()) {
      bits += (bits.empty() ? "" : " ") + std::to_string(bit);
    }
    out << difference.name << ',' << HexWord(difference.expected) << ',' << HexWord(difference.read)
        << ',' << bits << '\n';
  }
}

// Adds one key to an object that the caller has already begun and must end itself; no differences
// give an empty array.
void WriteDifferencesJson(analysis::JsonWriter& json,
                          const std::vector<RegisterDifference>& differences) {
  json.Key("differences").BeginArray();
  for (const RegisterDifference& difference : differences) {
    json.BeginObject()
        .Field("register", difference.name)
        .Field("expected", HexWord(difference.expected))
        .Field("read", HexWord(difference.read));
    json.Key("bits").BeginArray();
    for (const int bit : difference.BitNumbers()) {
      json.Value(bit);
    }
    json.EndArray().EndObject();
  }
  json.EndArray();
}

std::string FileBytesHex(const ConfigurationWords& words) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (const std::uint16_t word : words) {
    // The word 0x112C yields the bytes 0x2C and 0x11, so the text gains "2c11".
    for (const unsigned byte : {word & 0xFFu, unsigned{word} >> 8u}) {
      text += kHex[byte >> 4];
      text += kHex[byte & 0xF];
    }
  }
  return text;
}

}  // namespace orvexa::cli
