#pragma once

#include <string>

#include "capture/DriverCall.h"

namespace orvexa::capture {

// Whether a call the program makes asks what a captured call asked: the same
// call with the same arguments and bytes. A wait's time-out is not compared:
// the link computes it from the time the exchange has taken so far, which a
// replay on another clock cannot reproduce to the millisecond. Handles are
// compared only when `sameHandles`.
bool SameCall(const DriverCall& made, const DriverCall& captured, bool sameHandles);

// The call's arguments as a short text, for reports:
// "Write(handle 4096: 56 0a)", "WaitForQueue(handle 4096, 8 bytes, 21 ms)".
std::string CallText(const DriverCall& call);

}  // namespace orvexa::capture
