#pragma once

#include "link/USBtoOrvexa_Variables.h"

// The three values derived from register 51: ResolutionCounts and
// ResolutionBits from the ACC item, TachoFullScale from the STH item.
namespace orvexa::chip {

inline constexpr int kRangeItemCount = 8;  // ACC and STH both have items 0 to 7

constexpr bool IsRangeItem(int item) {
  return item >= 0 && item < kRangeItemCount;
}

// 4096 >> item (4096 down to 32); 0 for an item outside 0 to 7.
constexpr std::int32_t ResolutionCountsOf(int accItem) {
  return IsRangeItem(accItem) ? 4096 >> accItem : 0;
}
// 12 - item (12 down to 5); 0 for an item outside 0 to 7.
constexpr std::int32_t ResolutionBitsOf(int accItem) {
  return IsRangeItem(accItem) ? 12 - accItem : 0;
}
// 2048 >> item in Hz (2048.0 down to 16.0); 0.0 for an item outside 0 to 7.
constexpr double TachoFullScaleOf(int sthItem) {
  return IsRangeItem(sthItem) ? static_cast<double>(2048 >> sthItem) : 0.0;
}

// The resolution control's step before its write: ResolutionCounts and
// ResolutionBits from the item. An item outside 0 to 7 (no selection)
// changes nothing.
void SetResolution(link::SharedState& state, int accItem);
// The tacho range control's step before its write: TachoFullScale from the
// item. An item outside 0 to 7 changes nothing.
void SetTachoRange(link::SharedState& state, int sthItem);
// The configuration view's step: all three from RegMirror[51].
void SetDerivedValues(link::SharedState& state);

}  // namespace orvexa::chip
