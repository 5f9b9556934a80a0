// The fifteen settings radio groups, each writing its field to the chip.
#include "USBtoOrvexa_Main.h"

namespace orvexa {

void TForm1::WireEditingHandlers() {}

}  // namespace orvexa
