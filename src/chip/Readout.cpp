/*
 * Turns the raw words of output registers 32 to 35 into numbers, label texts and warning flags.
 * DecodeReadout takes the words from RegMirror and passes them to the small functions above it,
 * together with the resolution and tacho scale held in the shared state. Nothing here talks to the
 * chip, so the registers must have been read into the mirror beforehand.
 */
#include "chip/Readout.h"

#include <algorithm>

#include "chip/NumberFormat.h"
#include "chip/RegisterMap.h"

namespace orvexa::chip {

namespace {

// Written as escaped bytes so that the text does not depend on the encoding of the source file.
constexpr std::string_view kDegreeSign = "\xC2\xB0";  // U+00B0 in UTF-8
constexpr int kFullResolutionBits = 12;

int RawPosition(std::uint16_t reg) {
  return reg & kPositionMask;
}
int RawTacho(std::uint16_t reg35) {
  return reg35 & kTachoMask;
}

}  // namespace

std::int32_t RelativePositionCounts(std::uint16_t reg32, std::int32_t resolutionBits) {
  // With 10 bits the shift is 2, so raw 4095 becomes 1023. The clamp matters because a negative
  // shift, from more than 12 bits, would be undefined.
  const int shift = std::clamp(kFullResolutionBits - resolutionBits, 0, kFullResolutionBits);
  return RawPosition(reg32) >> shift;
}

std::string NumberText(std::uint16_t reg32, std::int32_t resolutionCounts,
                       std::int32_t resolutionBits) {
  return FormatInteger(RelativePositionCounts(reg32, resolutionBits)) + " /" +
         FormatInteger(resolutionCounts);
}

std::string DegreesText(std::uint16_t reg32, int decimals) {
  // The cast comes before the division: in integers, any position below 4096 divided by 4096 would
  // be 0.
  const double degrees = static_cast<double>(RawPosition(reg32)) / kPositionSteps * 360.0;
  return FormatFixed(degrees, decimals) + std::string(kDegreeSign);
}

std::string AbsolutePositionText(std::uint16_t reg33) {
  return FormatInteger(RawPosition(reg33));
}

double TachoHz(std::uint16_t reg35, double tachoFullScale) {
  return static_cast<double>(RawTacho(reg35)) / kTachoSteps * tachoFullScale;
}

std::string SpeedText(std::uint16_t reg35, double tachoFullScale) {
  const double hz = TachoHz(reg35, tachoFullScale);
  // RPM comes from the unrounded frequency, not from the two decimals shown above it. Raw 512 at a
  // full scale of 512 Hz gives 256.00 Hz and 15360.0 RPM.
  return FormatFixed(hz, 2) + " Hz \r\n" + FormatFixed(hz * 60.0, 1) + " RPM";
}

double AgcPercent(std::uint16_t reg34, std::uint16_t reg35) {
  // The four gain bits are the top of the word, so the shift needs no mask. They reach 15 at most,
  // or 93.75 %; the extra step for a magnet too far is what makes 16 and 100 % possible. For
  // example, 0xC000 gives 12 and 75 %.
  int gain = reg35 >> kAgcGainShift;
  if ((reg34 & kMagnetTooFarBit) != 0) {
    ++gain;
  }
  return static_cast<double>(gain) / 16.0 * 100.0;
}

std::string AgcText(std::uint16_t reg34, std::uint16_t reg35) {
  return FormatFixed(AgcPercent(reg34, reg35), 1) + "%";
}

MagnetStatus MagnetStatusOf(std::uint16_t reg34) {
  const bool tooFar = (reg34 & kMagnetTooFarBit) != 0;
  const bool tooClose = (reg34 & kMagnetTooCloseBit) != 0;
  // Both bits together must be tested first, or the state would be reported as "Magnet too far".
  if (tooFar && tooClose) {
    return {"Error", true};
  }
  if (tooFar) {
    return {"Magnet too far", true};
  }
  if (tooClose) {
    return {"Magnet too close", true};
  }
  return {"Magnet in range", false};
}

double PositionFraction(std::uint16_t reg32) {
  return static_cast<double>(RawPosition(reg32)) / kPositionSteps;
}

double TachoFraction(std::uint16_t reg35) {
  return static_cast<double>(RawTacho(reg35)) / kTachoSteps;
}

Readout DecodeReadout(const link::SharedState& state, int degreeDecimals) {
  const std::uint16_t reg32 = state.RegMirror[kRegRelativePosition];
  const std::uint16_t reg33 = state.RegMirror[kRegAbsolutePosition];
  const std::uint16_t reg34 = state.RegMirror[kRegMagnetStatus];
  const std::uint16_t reg35 = state.RegMirror[kRegTacho];

  Readout readout;
  readout.positionCounts = RelativePositionCounts(reg32, state.ResolutionBits);
  readout.numberText = NumberText(reg32, state.ResolutionCounts, state.ResolutionBits);
  readout.degreesText = DegreesText(reg32, degreeDecimals);
  readout.relativeRed = RelativePositionWarning(reg32);
  readout.absoluteText = AbsolutePositionText(reg33);
  readout.absoluteRed = AbsolutePositionWarning(reg33);
  readout.magnet = MagnetStatusOf(reg34);
  readout.speedText = SpeedText(reg35, state.TachoFullScale);
  readout.tachoRed = TachoWarning(reg35);
  readout.agcText = AgcText(reg34, reg35);
  readout.positionFraction = PositionFraction(reg32);
  readout.tachoFraction = TachoFraction(reg35);
  return readout;
}

}  // namespace orvexa::chip
