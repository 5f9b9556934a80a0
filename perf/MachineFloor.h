#pragma once

#include <sys/types.h>

#include <vector>

namespace orvexa::perf {

// What this machine charges a thread that wakes as often as the poll cycle
// does and does nothing else: on a virtual machine a core that slept between
// two ticks costs far more to wake than on bare hardware, and that cost is
// in every CPU figure of the program.
struct WakeFloor {
  double seconds = 0.0;
  double cpuShare = 0.0;  // CPU seconds per wall second
  double wakeUpsPerSecond = 0.0;
};

// Sleeps by turns for the tick's wait for the box's reply (16 ms) and the
// rest of its 50 ms, for `seconds`, on the calling thread.
WakeFloor MeasureWakeFloor(double seconds);

// Keeps every core busy at the lowest priority while it lives, in processes
// of their own (their CPU time is not the program's): a core never goes to
// sleep, so a wake-up costs what it costs on a busy machine. The program's
// threads take a core from them whenever they want one.
class AwakeCores {
 public:
  AwakeCores();
  ~AwakeCores();
  AwakeCores(const AwakeCores&) = delete;
  AwakeCores& operator=(const AwakeCores&) = delete;

 private:
  std::vector<pid_t> spinners_;
};

}  // namespace orvexa::perf
