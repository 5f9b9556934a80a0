/*
 * Stores the resolution and tacho range that follow from a chosen item or from the mirrored
 * register 51.
 */
#include "chip/DerivedValues.h"

#include "chip/ConfigFields.h"

namespace orvexa::chip {

void SetResolution(link::SharedState& state, int accItem) {
  if (!IsRangeItem(accItem)) {
    return;
  }
  state.ResolutionCounts = ResolutionCountsOf(accItem);
  state.ResolutionBits = ResolutionBitsOf(accItem);
}

void SetTachoRange(link::SharedState& state, int sthItem) {
  if (!IsRangeItem(sthItem)) {
    return;
  }
  state.TachoFullScale = TachoFullScaleOf(sthItem);
}

void SetDerivedValues(link::SharedState& state) {
  // For 0x0043, ACC item 3 gives 512 counts and 9 bits, and STH item 1 gives 1024 Hz.
  const std::uint16_t reg51 = state.RegMirror[Field(ConfigField::ACC).reg];
  SetResolution(state, DecodeItem(Field(ConfigField::ACC), reg51));
  SetTachoRange(state, DecodeItem(Field(ConfigField::STH), reg51));
}

}  // namespace orvexa::chip
