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

}  // namespace orvexa::perf
