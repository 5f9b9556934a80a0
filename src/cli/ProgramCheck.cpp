#include "cli/ProgramCheck.h"

#include <bit>

namespace orvexa::cli {

namespace {

std::string Hex(std::uint16_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) {
    text += kDigits[(value >> shift) & 0xF];
  }
  return text;
}

void Compare(const ConfigurationWords& file, const ConfigurationWords& read, const char* name,
             int first, std::vector<RegisterDifference>& differences) {
  for (std::size_t k = 0; k < file.size(); ++k) {
    if (file[k] != read[k]) {
      differences.push_back({std::string(name) + " " + std::to_string(first + static_cast<int>(k)),
                             file[k], read[k]});
    }
  }
}

}  // namespace

std::string RegisterDifference::Text() const {
  std::string text = name + ": expected " + Hex(expected) + ", read " + Hex(read) + ", bits";
  const std::uint16_t bits = Bits();
  for (int bit = 15; bit >= 0; --bit) {
    if ((bits >> bit & 1) != 0) {
      text += ' ';
      text += std::to_string(bit);
    }
  }
  return text;
}

std::vector<RegisterDifference> CompareWithFile(const ConfigurationWords& file,
                                                const ConfigurationWords& registers,
                                                const ConfigurationWords* eeprom) {
  std::vector<RegisterDifference> differences;
  Compare(file, registers, "register", 48, differences);
  if (eeprom != nullptr) {
    Compare(file, *eeprom, "EEPROM", 0, differences);
  }
  return differences;
}

int DifferingBits(const std::vector<RegisterDifference>& differences) {
  int bits = 0;
  for (const RegisterDifference& difference : differences) {
    bits += std::popcount(difference.Bits());
  }
  return bits;
}

}  // namespace orvexa::cli
