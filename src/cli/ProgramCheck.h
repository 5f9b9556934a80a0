#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orvexa::cli {

using ConfigurationWords = std::array<std::uint16_t, 8>;  // registers 48 to 55

// One register whose value differs from the configuration file's word.
struct RegisterDifference {
  std::string name;  // "register 49", "EEPROM 1"
  std::uint16_t expected = 0;
  std::uint16_t read = 0;

  std::uint16_t Bits() const { return static_cast<std::uint16_t>(expected ^ read); }
  // The differing bits, highest first.
  std::vector<int> BitNumbers() const;
  // "register 49: expected 0x1234, read 0x1235, bit 0"; more bits as
  // "bits 15, 9 and 0".
  std::string Text() const;
};

// The registers 48 to 55 and, when `eeprom` is given, EEPROM registers 0 to
// 7 that differ from the file's words, in that order.
std::vector<RegisterDifference> CompareWithFile(const ConfigurationWords& file,
                                                const ConfigurationWords& registers,
                                                const ConfigurationWords* eeprom);

// The number of differing bits over all differences.
int DifferingBits(const std::vector<RegisterDifference>& differences);

// "1 register differs from the file (1 bit)", "3 registers differ from the
// file (5 bits)".
std::string DifferenceSummary(const std::vector<RegisterDifference>& differences);

}  // namespace orvexa::cli
