/*
 * Measures what sleeping and waking alone cost a thread, and can keep the cores from going idle
 * meanwhile. MeasureWakeFloor compares two readings of the calling thread's usage, while
 * AwakeCores forks one spinning process per online core and ends them in its destructor.
 */
#include "MachineFloor.h"

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace orvexa::perf {

namespace {

struct ThreadUsage {
  double cpuSeconds;
  long voluntarySwitches;
};

ThreadUsage ThreadUsageNow() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return {static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
          usage.ru_nvcsw};
}

[[noreturn]] void Spin(pid_t parent) {
  // A spinner never outlives the measurement, however it ends.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have died before prctl took effect, and then no signal would ever come; a
  // changed parent id reveals that.
  if (getppid() != parent) {
    _exit(0);
  }
  const sched_param lowest{};
  sched_setscheduler(0, SCHED_IDLE, &lowest);
  std::atomic<unsigned long> turns = 0;
  for (;;) {
    turns.fetch_add(1, std::memory_order_relaxed);
  }
}

}  // namespace

WakeFloor MeasureWakeFloor(double seconds) {
  using namespace std::chrono_literals;
  const ThreadUsage before = ThreadUsageNow();
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(34ms);
    // Two sleeps per 50 ms cycle make at most about 40 wake-ups a second.
    std::this_thread::sleep_for(16ms);
  }
  const ThreadUsage after = ThreadUsageNow();
  // Wall time is read again because the last cycle usually runs past the requested end.
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {wall, (after.cpuSeconds - before.cpuSeconds) / wall,
          static_cast<double>(after.voluntarySwitches - before.voluntarySwitches) / wall};
}

AwakeCores::AwakeCores() {
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  const pid_t parent = getpid();
  for (long i = 0; i < cores; ++i) {
    const pid_t child = fork();
    if (child == 0) {
      Spin(parent);
    }
    if (child > 0) {
      spinners_.push_back(child);
    }
  }
}

AwakeCores::~AwakeCores() {
  for (const pid_t spinner : spinners_) {
    kill(spinner, SIGKILL);
    // Waiting for the killed child reaps it, so no zombie remains.
    waitpid(spinner, nullptr, 0);
  }
}

}  // namespace orvexa::perf
