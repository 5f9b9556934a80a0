#include "USBtoOrvexa_Main.h"

namespace orvexa {}  // namespace orvexa
