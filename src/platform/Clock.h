#pragma once

#include <cstdint>

namespace orvexa::platform {

// Time as the program reads it: a millisecond tick count that wraps at 32
// bits, a sleep, and a high-resolution counter. The reply windows, the poll
// cycle's once-a-second work and the virtual box's reply latency all read one
// Clock, so tests can replace real time by virtual time.
class Clock {
 public:
  virtual ~Clock() = default;

  // Milliseconds since some start; wraps after 2^32 ms.
  virtual std::uint32_t TickCount() = 0;
  virtual void Sleep(std::uint32_t milliseconds) = 0;
  virtual std::int64_t HighResCounter() = 0;
  // Counts of HighResCounter per second.
  virtual std::int64_t HighResFrequency() = 0;
};

}  // namespace orvexa::platform
