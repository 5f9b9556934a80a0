#include "CpuAccounting.h"

#include <QEvent>
#include <QTimer>

#include <time.h>

namespace orvexa::perf {

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void SleepCountingClock::Sleep(std::uint32_t milliseconds) {
  const double before = ThreadCpuSeconds();
  inner_.Sleep(milliseconds);
  sleepCpuSeconds += ThreadCpuSeconds() - before;
  ++sleeps;
}

TickCpuMeter::TickCpuMeter(QTimer& timer) : timer_(timer) {
  timer_.installEventFilter(this);
}

TickCpuMeter::~TickCpuMeter() {
  timer_.removeEventFilter(this);
}

bool TickCpuMeter::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &timer_ || event->type() != QEvent::Timer || inTick_) {
    return false;
  }
  // The timer's own handling, run from here so that it can be measured; a
  // tick that runs a message loop of its own may come back here, and that
  // inner tick counts as part of the outer one.
  inTick_ = true;
  const double before = ThreadCpuSeconds();
  timer_.event(event);
  cpuSeconds += ThreadCpuSeconds() - before;
  ++ticks;
  inTick_ = false;
  return true;
}

}  // namespace orvexa::perf
