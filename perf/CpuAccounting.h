#pragma once

#include <QObject>

#include "platform/Clock.h"

class QTimer;

namespace orvexa::perf {

// CPU time the calling thread has used so far, in seconds.
double ThreadCpuSeconds();

// The real clock, noting how often the program slept on it and the CPU time
// those sleeps cost the sleeping thread (arming the timer, the two task
// switches, waking up). The virtual box's driver sleeps here until a reply
// arrives, and the link here for its pause after an EEPROM write.
class SleepCountingClock final : public platform::Clock {
 public:
  explicit SleepCountingClock(platform::Clock& inner) : inner_(inner) {}

  std::uint32_t TickCount() override { return inner_.TickCount(); }
  void Sleep(std::uint32_t milliseconds) override;
  std::int64_t HighResCounter() override { return inner_.HighResCounter(); }
  std::int64_t HighResFrequency() override { return inner_.HighResFrequency(); }

  long sleeps = 0;
  double sleepCpuSeconds = 0.0;

 private:
  platform::Clock& inner_;
};

// Notes the main thread's CPU time spent in the poll timer's ticks: it
// handles the timer's events itself, between two reads of the thread's CPU
// clock.
class TickCpuMeter final : public QObject {
 public:
  explicit TickCpuMeter(QTimer& timer);
  ~TickCpuMeter() override;

  long ticks = 0;
  double cpuSeconds = 0.0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTimer& timer_;
  bool inTick_ = false;
};

}  // namespace orvexa::perf
