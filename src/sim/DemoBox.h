#pragma once

namespace orvexa::sim {

class SimDriver;
class VirtualBox;

// The demo's interface box: one chip at address 0 with a plausible
// configuration, stored in its EEPROM too, a magnet turning slowly, and the
// reply latency of the FTDI latency timer.
VirtualBox& AddDemoBox(SimDriver& driver);

}  // namespace orvexa::sim
