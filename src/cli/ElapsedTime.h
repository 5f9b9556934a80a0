#pragma once

#include <cstdint>

#include "platform/Clock.h"

namespace orvexa::cli {

// The milliseconds since a start, counted on in 64 bits: the clock's tick
// count has 32 and wraps after 49.7 days, which a run may outlast. Asked at
// least once in every 49.7 days, it never loses a wrap.
class ElapsedTime {
 public:
  explicit ElapsedTime(platform::Clock& clock) : clock_(clock), last_(clock.TickCount()) {}

  std::uint64_t Ms() {
    const std::uint32_t now = clock_.TickCount();
    // Unsigned arithmetic: the step over a wrap is still the step.
    elapsed_ += static_cast<std::uint32_t>(now - last_);
    last_ = now;
    return elapsed_;
  }

 private:
  platform::Clock& clock_;
  std::uint32_t last_;
  std::uint64_t elapsed_ = 0;
};

}  // namespace orvexa::cli
