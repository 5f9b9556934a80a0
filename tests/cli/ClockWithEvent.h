#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/VirtualClock.h"

namespace orvexa::testing {

// The link's clock, which does something once at a given tick: turns the
// magnet back, or asks the run to stop as a signal does.
class ClockWithEvent final : public platform::Clock {
 public:
  ClockWithEvent(platform::VirtualClock& clock, std::uint32_t tick, std::function<void()> event)
      : clock_(clock), tick_(tick), event_(std::move(event)) {}
  std::uint32_t TickCount() override {
    const std::uint32_t now = clock_.TickCount();
    if (now >= tick_ && event_) {
      std::exchange(event_, nullptr)();
    }
    return now;
  }
  void Sleep(std::uint32_t milliseconds) override { clock_.Sleep(milliseconds); }
  std::int64_t HighResCounter() override { return clock_.HighResCounter(); }
  std::int64_t HighResFrequency() override { return clock_.HighResFrequency(); }

 private:
  platform::VirtualClock& clock_;
  std::uint32_t tick_;
  std::function<void()> event_;
};

}  // namespace orvexa::testing
