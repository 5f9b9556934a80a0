#include "chip/ConfigurationChanges.h"

#include <string_view>

#include "chip/ConfigFields.h"
#include "chip/FieldItems.h"
#include "chip/NumberFormat.h"
#include "chip/RegisterMap.h"

namespace orvexa::chip {

namespace {

// The number a control shows for a register's bits.
struct NumberField {
  std::uint8_t reg;
  std::uint16_t mask;
  std::string_view caption;  // as the window's group box names it
};
constexpr NumberField kAddressField{kRegConfig0, kAddressMask, "Chip address"};
constexpr NumberField kZeroField{kRegConfig1, kZeroPositionMask, "Zero position"};

std::string ItemText(const FieldDef& def, std::uint16_t value) {
  const int item = DecodeItem(def, value);
  return std::string(ItemTexts(def.field)[static_cast<std::size_t>(item)]);
}

// Whether a control of the window shows some of the register's bits.
bool HasControls(std::uint8_t reg) {
  for (const FieldDef& def : kConfigFields) {
    if (def.reg == reg) {
      return true;
    }
  }
  return false;
}

std::string RegisterName(std::uint8_t reg) {
  return "Register " + std::to_string(reg);
}

// "bit 7" or "bits 7, 12, 13".
std::string BitsName(std::uint16_t bits) {
  std::string list;
  int count = 0;
  for (int bit = 0; bit < 16; ++bit) {
    if ((bits >> bit & 1) != 0) {
      list += (count++ == 0 ? "" : ", ") + std::to_string(bit);
    }
  }
  return (count == 1 ? "bit " : "bits ") + list;
}

// The changes of one register: its number field and its radio-group fields
// whose shown value changes, then whatever other bits change.
void RegisterChanges(std::uint8_t reg, std::uint16_t before, std::uint16_t after,
                     std::vector<ConfigurationChange>& changes) {
  const auto changed = static_cast<std::uint16_t>(before ^ after);
  if (changed == 0) {
    return;
  }
  std::uint16_t told = 0;
  for (const NumberField& number : {kAddressField, kZeroField}) {
    if (number.reg == reg && (changed & number.mask) != 0) {
      changes.push_back({std::string(number.caption), std::to_string(before & number.mask),
                         std::to_string(after & number.mask)});
      told |= number.mask;
    }
  }
  for (const FieldDef& def : kConfigFields) {
    if (def.reg != reg) {
      continue;
    }
    std::string from = ItemText(def, before);
    std::string to = ItemText(def, after);
    // SSI's code 10 shows as the item of 00: a change between them is told
    // with the other bits.
    if (from != to) {
      changes.push_back({std::string(FieldCaption(def.field)), std::move(from), std::move(to)});
      told |= def.mask;
    }
  }
  const auto untold = static_cast<std::uint16_t>(changed & ~told);
  if (untold == 0) {
    return;
  }
  if (!HasControls(reg)) {
    changes.push_back({RegisterName(reg), HexWord(before), HexWord(after)});
    return;
  }
  // Only the bits concerned, so that no change told above shows again in
  // the figures.
  changes.push_back({RegisterName(reg) + " " + BitsName(untold),
                     HexWord(static_cast<std::uint16_t>(before & untold)),
                     HexWord(static_cast<std::uint16_t>(after & untold))});
}

}  // namespace

std::string ConfigurationChange::Text() const {
  return name + ": " + from + " → " + to;
}

std::vector<ConfigurationChange> ConfigurationChanges(const ConfigurationRegisters& before,
                                                      const ConfigurationRegisters& after) {
  std::vector<ConfigurationChange> changes;
  for (std::size_t k = 0; k < kConfigurationWords; ++k) {
    RegisterChanges(static_cast<std::uint8_t>(kRegConfig0 + k), before[k], after[k], changes);
  }
  return changes;
}

ConfigurationRegisters ConfigurationInMirror(const link::SharedState& state) {
  ConfigurationRegisters registers{};
  for (std::size_t k = 0; k < kConfigurationWords; ++k) {
    registers[k] = state.RegMirror[kRegConfig0 + k];
  }
  return registers;
}

ConfigurationRegisters WithFileWords(ConfigurationRegisters registers,
                                     const std::vector<std::uint16_t>& words) {
  for (std::size_t k = 0; k < words.size() && k < registers.size(); ++k) {
    registers[k] = words[k];
  }
  return registers;
}

}  // namespace orvexa::chip
