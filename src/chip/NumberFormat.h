#pragma once

#include <cstdint>
#include <string>

// Number texts as the program shows them everywhere: '.' as the
// decimal separator, a fixed number of decimals, halves rounded away from
// zero, no thousands separator, whatever the C or C++ locale.
namespace orvexa::chip {

// `value` with exactly `decimals` digits after the point (none and no point
// for 0). The value is rounded as a person reads it: the shortest decimal
// text that gives back the same double (std::to_chars), rounded half away
// from zero on its digits. So 5.625 gives "5.63", 6.25 with 1 decimal "6.3",
// and 2.675, which is stored as 2.67499999999999982..., still gives "2.68".
// A result that rounds to zero has no minus sign. Non-finite values give
// "nan", "inf" or "-inf".
std::string FormatFixed(double value, int decimals);

// `value` in decimal, with a minus sign when negative and nothing else.
std::string FormatInteger(std::int64_t value);

// A register word as "0x" and four upper-case hexadecimal digits: "0x0A3F".
std::string HexWord(std::uint16_t value);

}  // namespace orvexa::chip
