#pragma once

#include <cstdint>

#include "link/InterfaceLink.h"

// The power-down suspension: operations that exchange many
// registers with the chip clear PDEE (register 48 bit 9) first when it is set,
// and set it again only after they succeeded; after a failure the chip stays
// with power-down suspended.
namespace orvexa::chip {

class PowerDownSuspension {
 public:
  enum class Style {
    // ReloadConfiguration and EEPROM reading: register
    // 48 is read from the chip first; each write is sent once and its answer
    // is not looked at.
    ReadFirstWriteOnce,
    // EEPROM programming: RegMirror[48] is tested as it stands;
    // each write is repeated until the box acknowledges it, at most
    // kMaxWriteAttempts times; resuming also stores the bit into the EEPROM
    // image.
    Programming,
  };

  static constexpr int kMaxWriteAttempts = 10;

  PowerDownSuspension(link::InterfaceLink& link, Style style) : link_(link), style_(style) {}

  // Steps 1 and 2: when bit 9 of register 48 is set, clear it in RegMirror[48]
  // and write register 48 with that value; Suspended() then tells so.
  // ReadFirstWriteOnce: when register 48 cannot be read, nothing is tested or
  // written (no stale value is written back to the chip).
  // Returns false only in the Programming style, when the write was refused
  // kMaxWriteAttempts times: RegMirror[48] then has bit 9 set again, as the
  // chip still has it, and nothing counts as suspended. The operation should
  // not go on then.
  bool Suspend();

  // Step 4, to be called only after the operation succeeded (after a failure
  // the chip stays suspended: simply do not call it). Does nothing when
  // nothing was suspended.
  // ReadFirstWriteOnce: set bit 9 in RegMirror[48] and write register 48 once.
  // Programming, each write repeated until acknowledged: set bit 9 in
  // RegMirror[48] and write EEPROM register 0 with it; clear bit 9 and write
  // register 48; ReadRegister(0); set bit 9 and write register 48.
  // Returns false only when a Programming write was refused kMaxWriteAttempts
  // times: the later steps are then not made, RegMirror[48] holds the value
  // of the write that was given up, and Suspended() stays true.
  bool Resume();

  bool Suspended() const { return suspended_; }

 private:
  // Writes RegMirror[48] (with bit 9 as `powerDown`) to `reg` as the style says.
  bool WriteConfig0(std::uint8_t reg, bool powerDown);

  link::InterfaceLink& link_;
  Style style_;
  bool suspended_ = false;
};

}  // namespace orvexa::chip
