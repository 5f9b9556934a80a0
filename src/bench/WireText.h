#pragma once

#include <QString>

namespace orvexa::sim {
struct WireCommand;
}

namespace orvexa::bench {

// One command as a person reads it: the command letter, its further bytes
// and the reply in hexadecimal, as in "Y 0A 33 12 34 → 01". A command the box
// did not answer ends in "→ no reply"; a long reply shows its first bytes
// and its length.
QString WireCommandText(const sim::WireCommand& command);

// The commands the main window sends on every tick or every second whatever
// the user does: read outputs ('V'), scan the bus ('X'), ask for the chip
// supply ('Z' 4).
bool IsRoutinePoll(const sim::WireCommand& command);

}  // namespace orvexa::bench
