#pragma once

#include <cstdint>
#include <vector>

#include "chip/ConfigFields.h"
#include "link/InterfaceLink.h"

// Writing one field of a configuration register: the read-modify-write that
// the fifteen radio-group handlers and the address and zero operations share,
// and the handlers' steps around it. The window's side is
// TForm1::EditConfigField.
namespace orvexa::chip {

// What follows an acknowledged write.
enum class AfterWrite {
  ReadBack,      // read the register again into RegMirror (field edits, zero position)
  StoreWritten,  // RegMirror[reg] := the value written, no read (the bus address)
};

// The field update on the chip at ChipAddress:
//  1. ReadRegister(reg); if the two bytes did not arrive, give up without
//     writing (nothing is written from a value that was not read);
//  2. new value := (RegMirror[reg] AND NOT mask) OR (fieldBits AND mask);
//  3. WriteRegister(reg, new value); refused: false, RegMirror keeps the
//     value read in step 1;
//  4. acknowledged: `after`, then true. Should the read-back fail, RegMirror
//     holds the value written, the chip's value as far as it is known.
bool ReadModifyWrite(link::InterfaceLink& link, std::uint8_t reg, std::uint16_t mask,
                     std::uint16_t fieldBits, AfterWrite after = AfterWrite::ReadBack);

// The handler's steps before the write for `item` chosen in the field's control: sets the
// derived value the field drives (ACC: ResolutionCounts and ResolutionBits;
// STH: TachoFullScale) and returns the enabled states of the dependent
// controls the window must apply (PDEE, BufSel, DACT). No chip access.
std::vector<ControlEnable> StepsBeforeWrite(link::SharedState& state, ConfigField field, int item);

// The handler's write (without the message): encodes `item` and
// read-modify-writes the field's register, reading it back when acknowledged.
// True when the write was acknowledged; false when it was refused or the read
// before it failed (then nothing was written). The caller shows
// FailureMessage on false.
bool WriteFieldItem(link::InterfaceLink& link, ConfigField field, int item);

}  // namespace orvexa::chip
