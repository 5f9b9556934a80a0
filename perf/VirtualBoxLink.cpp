/*
 * Brings a virtual box's link to the point where readouts can start, and steps the virtual clock
 * between them.
 */
#include "VirtualBoxLink.h"

namespace orvexa::perf {

std::string OpenTheChip(link::InterfaceLink& link, link::SharedState& state) {
  link.ListDevices(false);
  if (!link.ConnectInterface()) {
    return "no virtual box";
  }
  link.PowerOn();
  if (!link.ScanBus() || state.FoundAddresses.size() != 1) {
    return "no chip";
  }
  state.ChipAddress = state.FoundAddresses.front();
  link.ReadAllRegisters(state.ChipAddress);
  return {};
}

void WaitForTick(platform::VirtualClock& clock, std::uint32_t due) {
  // The signed difference stays right when the tick count wraps: due 5 at tick 0xFFFFFFFB is 10 ms
  // ahead.
  const auto ahead = static_cast<std::int32_t>(due - clock.TickCount());
  if (ahead > 0) {
    clock.AdvanceMs(static_cast<std::uint32_t>(ahead));
  }
}

}  // namespace orvexa::perf
