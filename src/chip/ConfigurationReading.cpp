/*
 * Brackets one read of all registers between Suspend and Resume; the early return on a failed read
 * skips Resume.
 */
#include "chip/ConfigurationReading.h"

#include "chip/PowerDownSuspension.h"

namespace orvexa::chip {

bool ReadConfiguration(link::InterfaceLink& link) {
  PowerDownSuspension suspension(link, PowerDownSuspension::Style::ReadFirstWriteOnce);
  suspension.Suspend();
  if (!link.ReadAllRegisters(link.State().ChipAddress)) {
    return false;
  }
  suspension.Resume();
  return true;
}

}  // namespace orvexa::chip
