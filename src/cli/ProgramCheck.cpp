/*
 * Compares the eight words of a configuration file with those read from the chip and puts the
 * differences into words. CompareWithFile gives one entry for each word that differs; the bit
 * numbers and bit totals are then worked out from the XOR of the two values in an entry.
 */
#include "cli/ProgramCheck.h"

#include <bit>

namespace orvexa::cli {

namespace {

std::string Hex(std::uint16_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x";
  // Four bits at a time from the top, leading zeros included: 31 becomes 0x001F.
  for (int shift = 12; shift >= 0; shift -= 4) {
    text += kDigits[(value >> shift) & 0xF];
  }
  return text;
}

void Compare(const ConfigurationWords& file, const ConfigurationWords& read, const char* name,
             int first, std::vector<RegisterDifference>& differences) {
  for (std::size_t k = 0; k < file.size(); ++k) {
    // Only unequal words get an entry, so BitNumbers finds at least one bit in it. With `first`
    // 48, k = 1 is named "register 49".
    if (file[k] != read[k]) {
      differences.push_back({std::string(name) + " " + std::to_string(first + static_cast<int>(k)),
                             file[k], read[k]});
    }
  }
}

}  // namespace

std::vector<int> RegisterDifference::BitNumbers() const {
  std::vector<int> numbers;
  const std::uint16_t bits = Bits();
  for (int bit = 15; bit >= 0; --bit) {
    // Expected 0x1234 and read 0x9235 differ in 0x8001, which gives 15 and 0.
    if ((bits >> bit & 1) != 0) {
      numbers.push_back(bit);
    }
  }
  return numbers;
}

std::string RegisterDifference::Text() const {
  const std::vector<int> numbers = BitNumbers();
  // "bits 0" would read as "no bits".
  std::string text = name + ": expected " + Hex(expected) + ", read " + Hex(read) +
                     (numbers.size() == 1 ? ", bit " : ", bits ");
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) {
      text += i + 1 == numbers.size() ? " and " : ", ";
    }
    text += std::to_string(numbers[i]);
  }
  return text;
}

std::vector<RegisterDifference> CompareWithFile(const ConfigurationWords& file,
                                                const ConfigurationWords& registers,
                                                const ConfigurationWords* eeprom) {
  std::vector<RegisterDifference> differences;
  Compare(file, registers, "register", 48, differences);
  // With a null `eeprom` the registers alone are compared, as when nothing has been stored yet.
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

std::string DifferenceSummary(const std::vector<RegisterDifference>& differences) {
  // Entries are counted, so a register and its EEPROM copy that both differ make two.
  const std::size_t count = differences.size();
  const int bits = DifferingBits(differences);
  return std::to_string(count) +
         (count == 1 ? " register differs from the file (" : " registers differ from the file (") +
         std::to_string(bits) + (bits == 1 ? " bit)" : " bits)");
}

}  // namespace orvexa::cli
