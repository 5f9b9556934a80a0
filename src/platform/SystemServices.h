#pragma once

#include <cstdint>
#include <string>

#include "platform/Clock.h"
#include "platform/ProcessPriority.h"

namespace orvexa::platform {

// The small system services of the shell: a calibrated busy-wait on the
// high-resolution counter and the program's version as text.
class SystemServices {
 public:
  SystemServices(Clock& clock, ProcessPriority& priority);

  // Measures DelayOverhead, the cost of the delay's own counter and frequency
  // queries, at real-time priority; the priority is put back afterwards.
  void CalibrateDelay();
  // In counts of the high-resolution counter; 0 until calibrated.
  std::int32_t DelayOverhead() const { return delayOverhead_; }
  // Busy-waits on the counter; ends DelayOverhead counts before the target.
  void DelayMicroseconds(double microseconds);
  static std::string GetVersionString();

 private:
  Clock& clock_;
  ProcessPriority& priority_;
  std::int32_t delayOverhead_ = 0;
};

}  // namespace orvexa::platform
