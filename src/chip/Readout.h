#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "chip/RegisterMap.h"
#include "link/USBtoOrvexa_Variables.h"

// The output registers 32 to 35 as the live readout and the
// configuration view show them: decoding, every text, the flags
// that make a label red, and the dial fractions.
namespace orvexa::chip {

// A readout label without valid data.
inline constexpr std::string_view kNoDataText = "...";

// p: register 32 bits 0 to 11 shifted right by 12 - resolutionBits, the
// relative position in counts of the current resolution. With resolutionBits
// 0 (no configuration yet) the shift is 12, so p is 0.
std::int32_t RelativePositionCounts(std::uint16_t reg32, std::int32_t resolutionBits);

// "p /counts", e.g. "1024 /4096"; before any configuration "0 /0".
std::string NumberText(std::uint16_t reg32, std::int32_t resolutionCounts,
                       std::int32_t resolutionBits);

// Register 32 bits 0 to 11 / 4096 x 360 with `decimals` decimals and "°"
// (UTF-8), whatever the resolution: 1024 gives "90.00°". The live readout
// uses 2 decimals, the configuration view 4 in degrees mode.
std::string DegreesText(std::uint16_t reg32, int decimals = 2);

// Register 33 bits 0 to 11 in decimal, never scaled.
std::string AbsolutePositionText(std::uint16_t reg33);

// f = register 35 bits 0 to 9 / 1024 x tachoFullScale, in Hz.
double TachoHz(std::uint16_t reg35, double tachoFullScale);
// f with 2 decimals, " Hz ", CR LF, f x 60 with 1 decimal, " RPM":
// "256.00 Hz \r\n15360.0 RPM".
std::string SpeedText(std::uint16_t reg35, double tachoFullScale);

// g = register 35 bits 12 to 15, plus 1 when register 34 bit 14 (magnet too
// far) is set; g / 16 x 100.
double AgcPercent(std::uint16_t reg34, std::uint16_t reg35);
// AgcPercent with 1 decimal and "%": "75.0%".
std::string AgcText(std::uint16_t reg34, std::uint16_t reg35);

struct MagnetStatus {
  std::string_view text;  // "Magnet in range", "Magnet too close", "Magnet too far", "Error"
  bool red;               // bit 13 or bit 14 set

  bool operator==(const MagnetStatus&) const = default;
};
MagnetStatus MagnetStatusOf(std::uint16_t reg34);

// The warning flags that make a label red.
constexpr bool RelativePositionWarning(std::uint16_t reg32) {
  return (reg32 & kPositionWarningBit) != 0;
}
constexpr bool AbsolutePositionWarning(std::uint16_t reg33) {
  return (reg33 & kPositionWarningBit) != 0;
}
constexpr bool TachoWarning(std::uint16_t reg35) {
  return (reg35 & kTachoWarningBit) != 0;
}

// What UpdateDial takes: register 32 bits 0 to 11 / 4096 and register 35
// bits 0 to 9 / 1024.
double PositionFraction(std::uint16_t reg32);
double TachoFraction(std::uint16_t reg35);

// Every readout value at once, from RegMirror[32] to [35] and the derived
// values in `state`.
struct Readout {
  std::int32_t positionCounts = 0;  // p, also for the screen-saver wake check
  std::string numberText;           // "p /counts"
  std::string degreesText;          // with the decimals asked for
  bool relativeRed = false;         // register 32 bit 15
  std::string absoluteText;
  bool absoluteRed = false;  // register 33 bit 15
  MagnetStatus magnet{};
  std::string speedText;
  bool tachoRed = false;  // register 35 bit 10
  std::string agcText;
  double positionFraction = 0.0;
  double tachoFraction = 0.0;
};
Readout DecodeReadout(const link::SharedState& state, int degreeDecimals = 2);

}  // namespace orvexa::chip
