/*
 * Finds free names for new parts of the bench: a serial number for a further box and a bus address
 * for a further chip. Both try candidates in rising order and take the first one not in use.
 */
#include "bench/BenchNaming.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "sim/VirtualBox.h"

namespace orvexa::bench {

namespace {

constexpr int kAddressCount = 128;

bool Taken(const std::vector<std::string>& taken, const std::string& serial) {
  return std::find(taken.begin(), taken.end(), serial) != taken.end();
}

// Pads with zeros but never cuts: 7 at width 4 gives "0007", while 100 at width 2 stays "100".
std::string Numbered(const std::string& stem, unsigned long long number, std::size_t width) {
  std::string digits = std::to_string(number);
  if (digits.size() < width) {
    digits.insert(0, width - digits.size(), '0');
  }
  return stem + digits;
}

}  // namespace

// Splits the serial into a stem and its trailing digits, then counts up: "AB-0099" gives
// "AB-0100", or "AB-0101" if that is taken.
std::string NextSerialNumber(const std::string& serial, const std::vector<std::string>& taken) {
  std::size_t digitsStart = serial.size();
  while (digitsStart > 0 && std::isdigit(static_cast<unsigned char>(serial[digitsStart - 1]))) {
    --digitsStart;
  }
  std::string stem = serial.substr(0, digitsStart);
  std::size_t width = serial.size() - digitsStart;
  unsigned long long number = 1;
  // Too long a run of digits would overflow; such a serial is treated as
  // one without a number.
  constexpr std::size_t kMaxDigits = 18;
  if (width == 0 || width > kMaxDigits) {
    // The count starts at 1 and is raised before the first try, so "AB" gives "AB-2".
    stem = serial + "-";
    width = 0;
  } else {
    number = std::stoull(serial.substr(digitsStart));
  }
  std::string candidate;
  do {
    ++number;
    candidate = Numbered(stem, number, width);
  } while (Taken(taken, candidate));
  return candidate;
}

int FirstFreeAddress(const sim::VirtualBox& box) {
  std::set<int> used;
  for (const auto& chip : box.Chips()) {
    used.insert(chip->Address());
  }
  for (int address = 0; address < kAddressCount; ++address) {
    if (!used.contains(address)) {
      return address;
    }
  }
  return -1;
}

}  // namespace orvexa::bench
