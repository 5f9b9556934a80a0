#include "chip/NumberFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace orvexa::chip {

namespace {

// Adds one unit in the last place to a string of decimal digits; "99" gives "100".
void IncrementDigits(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
  if (std::isnan(value)) {
    return "nan";
  }
  if (std::isinf(value)) {
    return value > 0 ? "inf" : "-inf";
  }
  if (decimals < 0) {
    decimals = 0;
  }
  const auto places = static_cast<std::size_t>(decimals);

  // The shortest fixed-point text that reads back as `value`; the longest,
  // that of the smallest subnormal, has about 330 characters.
  std::array<char, 400> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));

  const bool negative = !text.empty() && text.front() == '-';
  if (negative) {
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);

  // The digits kept, integer part and `places` fraction digits, as one number.
  std::string digits(whole);
  digits += fraction.substr(0, places);
  digits.append(places - std::min(places, fraction.size()), '0');
  if (fraction.size() > places && fraction[places] >= '5') {
    IncrementDigits(digits);  // a half or more of the last kept place: away from zero
  }

  std::string out;
  if (negative && digits.find_first_not_of('0') != std::string::npos) {
    out += '-';
  }
  const std::size_t wholeLength = digits.size() - places;
  out.append(digits, 0, wholeLength);
  if (places > 0) {
    out += '.';
    out.append(digits, wholeLength, places);
  }
  return out;
}

std::string FormatInteger(std::int64_t value) {
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

std::string HexWord(std::uint16_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) {
    text += kDigits[(value >> shift) & 0xF];
  }
  return text;
}

}  // namespace orvexa::chip
