// Folding the settings area away, showing and hiding the analogue panel, and
// the logo link.
#include "USBtoOrvexa_Main.h"

namespace orvexa {

void TForm1::WireMonitoringHandlers() {}

}  // namespace orvexa
