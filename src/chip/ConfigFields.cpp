/*
 * Translates between register bits and control items by way of kConfigFields. EncodeItem and
 * DecodeItem share the mask's lowest bit as the shift.
 */
#include "chip/ConfigFields.h"

#include <bit>

namespace orvexa::chip {

namespace {

// The table is indexed by ConfigField.
constexpr bool TableInEnumOrder() {
  for (std::size_t i = 0; i < kConfigFields.size(); ++i) {
    if (static_cast<std::size_t>(kConfigFields[i].field) != i) {
      return false;
    }
  }
  return true;
}
// Field() uses the enum value as an index without checking the row, so a misplaced row has to stop
// the build.
static_assert(TableInEnumOrder());

constexpr std::uint16_t kSsiCodes[] = {0b00, 0b01, 0b11};

int Shift(const FieldDef& def) {
  return std::countr_zero(def.mask);
}

}  // namespace

const FieldDef* FieldByControl(std::string_view controlName) {
  for (const FieldDef& def : kConfigFields) {
    if (def.controlName == controlName) {
      return &def;
    }
  }
  return nullptr;
}

std::uint16_t EncodeItem(const FieldDef& def, int item) {
  // Also keeps the kSsiCodes index below within its three entries.
  if (item < 0 || item >= def.itemCount) {
    return 0;
  }
  switch (def.encoding) {
    case ItemEncoding::SetBitIsItem0:
      return item == 0 ? def.mask : 0;
    case ItemEncoding::SsiCode:
      // SSI item 2 gives 0b11 << 11 = 0x1800; shifted as a plain number it would be 0x1000, which
      // decodes as item 0.
      return static_cast<std::uint16_t>(kSsiCodes[item] << Shift(def));
    case ItemEncoding::Plain:
      break;
  }
  // STH item 5 gives 5 << 6 = 0x0140.
  return static_cast<std::uint16_t>((item << Shift(def)) & def.mask);
}

int DecodeItem(const FieldDef& def, std::uint16_t registerValue) {
  const int code = (registerValue & def.mask) >> Shift(def);
  switch (def.encoding) {
    case ItemEncoding::SetBitIsItem0:
      return code == 1 ? 0 : 1;
    case ItemEncoding::SsiCode:
      return code == 0b01 ? 1 : code == 0b11 ? 2 : 0;  // 10 reads as item 0
    case ItemEncoding::Plain:
      break;
  }
  return code;
}

std::string FailureMessage(const FieldDef& def) {
  return std::string(def.messageName) + " change was unsuccessful.";
}

std::vector<ControlEnable> DependentEnables(ConfigField field, int item) {
  std::vector<ControlEnable> enables;
  for (const DependentRule& rule : kDependentRules) {
    if (rule.driver == field) {
      // A rule that does not match still yields an entry, with false, so the control gets
      // disabled.
      enables.push_back({rule.control, item == rule.enablingItem});
    }
  }
  return enables;
}

}  // namespace orvexa::chip
