#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The fifteen configuration fields of registers 48, 49 and 51 that the
// settings radio groups show and edit, as one table, with the
// encoding between a field's bits and the items of its control, its failure
// message, and the rules by which a selection enables dependent controls.
namespace orvexa::chip {

enum class ConfigField {
  REG35,
  PDEE,
  PDTR,
  AGCdis,
  PDint,
  SIGN,
  MONAGC,
  BufSel,
  ABRiDis,
  ACC,
  UVW,
  STH,
  SSI,
  DAC,
  DACT,
};

// How the items of a control map onto the bits of its field.
enum class ItemEncoding {
  Plain,          // field value = item index
  SetBitIsItem0,  // REG35: the set bit is item 0, the clear bit item 1
  SsiCode,        // items 0, 1, 2 are the codes 00, 01, 11; code 10 reads as item 0
};

// The shared value a handler sets from the chosen item before its write.
enum class DerivedValue {
  None,
  Resolution,  // ResolutionCounts and ResolutionBits (ACC)
  TachoRange,  // TachoFullScale (STH)
};

struct FieldDef {
  ConfigField field;
  std::uint8_t reg;
  std::uint16_t mask;
  ItemEncoding encoding;
  std::string_view messageName;  // the name in "<name> change was unsuccessful."
  std::string_view controlName;  // the radio group
  int itemCount;
  DerivedValue derived;    // set from the item before the write
  bool redrawsTachoScale;  // after an acknowledged write, when the panel shows the tacho dial
};

// In the order of ConfigField.
inline constexpr std::array<FieldDef, 15> kConfigFields{{
    {ConfigField::REG35, 48, 0x0100, ItemEncoding::SetBitIsItem0, "REG35", "RgREG35", 2,
     DerivedValue::None, false},
    {ConfigField::PDEE, 48, 0x0200, ItemEncoding::Plain, "PDEE", "RgPdee", 2, DerivedValue::None,
     false},
    {ConfigField::PDTR, 48, 0x0C00, ItemEncoding::Plain, "PDTR", "RgPDTR", 4, DerivedValue::None,
     false},
    {ConfigField::AGCdis, 48, 0x4000, ItemEncoding::Plain, "AGCdis", "RgAGCDis", 2,
     DerivedValue::None, false},
    {ConfigField::PDint, 48, 0x8000, ItemEncoding::Plain, "PDint", "RgPDint", 2, DerivedValue::None,
     false},
    {ConfigField::SIGN, 49, 0x1000, ItemEncoding::Plain, "SIGN", "RgSign", 2, DerivedValue::None,
     false},
    {ConfigField::MONAGC, 49, 0x2000, ItemEncoding::Plain, "MONAGC", "RgMONAGC", 2,
     DerivedValue::None, false},
    {ConfigField::BufSel, 49, 0x4000, ItemEncoding::Plain, "BufSel", "RgBufSel", 2,
     DerivedValue::None, false},
    {ConfigField::ABRiDis, 49, 0x8000, ItemEncoding::Plain, "ABRiDis", "RgABRiDis", 2,
     DerivedValue::None, false},
    {ConfigField::ACC, 51, 0x0007, ItemEncoding::Plain, "Reslution", "RgACC", 8,
     DerivedValue::Resolution, false},
    {ConfigField::UVW, 51, 0x0038, ItemEncoding::Plain, "UVW", "RgUVW", 8, DerivedValue::None,
     false},
    {ConfigField::STH, 51, 0x01C0, ItemEncoding::Plain, "STH", "RgSTH", 8, DerivedValue::TachoRange,
     true},
    {ConfigField::SSI, 51, 0x1800, ItemEncoding::SsiCode, "SSI mode", "RgSSI", 3,
     DerivedValue::None, false},
    {ConfigField::DAC, 51, 0x6000, ItemEncoding::Plain, "DAC", "RgDAC", 4, DerivedValue::None,
     false},
    {ConfigField::DACT, 51, 0x8000, ItemEncoding::Plain, "DACT", "RgDACT", 2, DerivedValue::None,
     false},
}};

constexpr const FieldDef& Field(ConfigField field) {
  return kConfigFields[static_cast<std::size_t>(field)];
}

// The row whose control has this name, or null.
const FieldDef* FieldByControl(std::string_view controlName);

// The field's bits (within its mask) for an item of its control. An item
// outside the control's items, such as -1 for no selection, gives 0, as the
// handlers' "0 otherwise" says.
std::uint16_t EncodeItem(const FieldDef& def, int item);

// The item the control shows for a register value (other bits are ignored).
int DecodeItem(const FieldDef& def, std::uint16_t registerValue);

// "<name> change was unsuccessful."
std::string FailureMessage(const FieldDef& def);

// A dependent control is enabled exactly when the field that drives it has
// one particular item selected:
//   RgPDTR by PDEE item 1; RgUVW by BufSel item 0; RgDAC by DACT item 0;
//   RgSTH by DACT item 1. No selection (-1) therefore disables them.
struct DependentRule {
  ConfigField driver;
  std::string_view control;
  int enablingItem;
};

inline constexpr std::array<DependentRule, 4> kDependentRules{{
    {ConfigField::PDEE, "RgPDTR", 1},
    {ConfigField::BufSel, "RgUVW", 0},
    {ConfigField::DACT, "RgDAC", 0},
    {ConfigField::DACT, "RgSTH", 1},
}};

struct ControlEnable {
  std::string_view control;
  bool enabled;

  bool operator==(const ControlEnable&) const = default;
};

// The enabled states that `item` selected in `field`'s control decides, in
// the order of kDependentRules; empty for fields that drive no control.
std::vector<ControlEnable> DependentEnables(ConfigField field, int item);

}  // namespace orvexa::chip
