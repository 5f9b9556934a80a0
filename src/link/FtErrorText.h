#pragma once

#include <string>

#include "ftdi/FtStatus.h"

namespace orvexa::link {

// The text shown after the call's name for a driver status: " - Device not
// found..." and so on; statuses without a text of their own name their number.
std::string FtErrorText(FT_STATUS status);

}  // namespace orvexa::link
