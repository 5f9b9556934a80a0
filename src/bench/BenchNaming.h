#pragma once

#include <string>
#include <vector>

namespace orvexa::sim {
class VirtualBox;
}

namespace orvexa::bench {

// The serial number for a further box: `serial` with its trailing number
// counted up (keeping its width) until no box in `taken` has it; a serial
// without a trailing number gets "-2", "-3", ...
std::string NextSerialNumber(const std::string& serial, const std::vector<std::string>& taken);

// The lowest bus address (0 to 127) no chip on the box answers at, or -1
// when the bus is full.
int FirstFreeAddress(const sim::VirtualBox& box);

}  // namespace orvexa::bench
