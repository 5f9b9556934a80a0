#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

#include "Clock.h"

namespace orvexa::testing {

// Real time, slowed down: one millisecond of this clock lasts `kStretch`
// real ones. The link's reply windows (20 ms for a few bytes) then leave room
// for a busy machine running the whole USB stack in one process, while the
// driver under test keeps its real times.
class StretchedClock final : public Clock {
 public:
  static constexpr std::int64_t kStretch = 10;

  std::uint32_t TickCount() override {
    return static_cast<std::uint32_t>(RealMicroseconds() / (1000 * kStretch));
  }
  void Sleep(std::uint32_t milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds * kStretch));
  }
  std::int64_t HighResCounter() override { return RealMicroseconds(); }
  std::int64_t HighResFrequency() override { return 1'000'000 / kStretch; }

 private:
  static std::int64_t RealMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

}  // namespace orvexa::testing
