#pragma once

#include <cstdint>
#include <string>

#include "Clock.h"
#include "ProcessPriority.h"
#include "USBtoOrvexa_Variables.h"

namespace orvexa {

// The small system services of the shell: a calibrated busy-wait on the
// high-resolution counter and the program's version as text.
class SystemServices {
 public:
  SystemServices(SharedState& state, Clock& clock, ProcessPriority& priority);

  // Measures DelayOverhead, the cost of the delay's own counter and frequency
  // queries, at real-time priority; the priority is put back afterwards.
  void CalibrateDelay();
  // Busy-waits on the counter; ends DelayOverhead counts before the target.
  void DelayMicroseconds(double microseconds);
  static std::string GetVersionString();

 private:
  SharedState& state_;
  Clock& clock_;
  ProcessPriority& priority_;
};

}  // namespace orvexa
