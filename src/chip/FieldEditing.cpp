/*
 * Changes one bit field of a chip register and leaves the neighbouring bits as the chip holds
 * them. StepsBeforeWrite updates the derived values in the shared state, and WriteFieldItem turns
 * the item into bits for ReadModifyWrite, which does the bus traffic.
 */
#include "chip/FieldEditing.h"

#include "chip/DerivedValues.h"

namespace orvexa::chip {

bool ReadModifyWrite(link::InterfaceLink& link, std::uint8_t reg, std::uint16_t mask,
                     std::uint16_t fieldBits, AfterWrite after) {
  link::SharedState& state = link.State();
  const std::uint8_t address = state.ChipAddress;
  const std::optional<std::uint16_t> current = link.ReadRegister(address, reg);
  if (!current) {
    return false;
  }
  // With mask 0x0200, a value read as 0x0A3F and field bits 0, this gives 0x083F. Masking
  // fieldBits keeps stray bits out of neighbouring fields.
  const auto value = static_cast<std::uint16_t>((*current & ~mask) | (fieldBits & mask));
  if (!link.WriteRegister(address, reg, value)) {
    return false;
  }
  if (after == AfterWrite::StoreWritten || !link.ReadRegister(address, reg)) {
    state.RegMirror[reg] = value;
  }
  return true;
}

std::vector<ControlEnable> StepsBeforeWrite(link::SharedState& state, ConfigField field, int item) {
  switch (Field(field).derived) {
    case DerivedValue::Resolution:
      SetResolution(state, item);
      break;
    case DerivedValue::TachoRange:
      SetTachoRange(state, item);
      break;
    case DerivedValue::None:
      break;
  }
  return DependentEnables(field, item);
}

bool WriteFieldItem(link::InterfaceLink& link, ConfigField field, int item) {
  const FieldDef& def = Field(field);
  return ReadModifyWrite(link, def.reg, def.mask, EncodeItem(def, item));
}

}  // namespace orvexa::chip
