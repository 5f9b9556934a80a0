#pragma once

#include "platform/Clock.h"

namespace orvexa::platform {

// Real time from the operating system's monotonic clock.
class SteadyClock final : public Clock {
 public:
  std::uint32_t TickCount() override;
  void Sleep(std::uint32_t milliseconds) override;
  std::int64_t HighResCounter() override;
  std::int64_t HighResFrequency() override;
};

}  // namespace orvexa::platform
