#pragma once

#include <memory>

#include "FtDriver.h"

namespace orvexa {

// The driver of the FTDI devices attached to this computer: the vendor's D2XX
// library when it loads, otherwise libftdi1 (where the program was built with
// it).
std::unique_ptr<FtDriver> makeSystemDriver();

}  // namespace orvexa
