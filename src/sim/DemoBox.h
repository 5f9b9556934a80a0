#pragma once

namespace orvexa {

namespace sim {
class SimDriver;
class VirtualBox;
}  // namespace sim

// The demo's interface box: one chip at address 0 with a plausible
// configuration, stored in its EEPROM too, a magnet turning slowly, and the
// reply latency of the FTDI latency timer.
sim::VirtualBox& AddDemoBox(sim::SimDriver& driver);

}  // namespace orvexa
