#pragma once

#include "link/InterfaceLink.h"

namespace orvexa::chip {

// Reads all registers of the chip at ChipAddress into RegMirror, with the
// autonomous power-down mode suspended meanwhile (a chip in power-down would
// not answer the whole read). True when the whole read arrived in time; the
// power-down mode is then set again. After a failure it stays suspended and
// RegMirror keeps what it held.
bool ReadConfiguration(link::InterfaceLink& link);

}  // namespace orvexa::chip
