/*
 * Busy-waits on the high-resolution counter and allows for the time its own queries take.
 * CalibrateDelay measures that cost through the clock and leaves it in delayOverhead_, which
 * DelayMicroseconds takes off its target.
 */
#include "platform/SystemServices.h"

#include <cmath>

#include "platform/ProgramVersion.h"

namespace orvexa::platform {

namespace {

constexpr int kCalibrationReads = 100;

// Nearest integer, a half going to the even neighbour (the default rounding
// mode of nearbyint).
std::int64_t RoundHalfEven(double value) {
  return static_cast<std::int64_t>(std::nearbyint(value));
}

}  // namespace

SystemServices::SystemServices(Clock& clock, ProcessPriority& priority)
    : clock_(clock), priority_(priority) {}

void SystemServices::CalibrateDelay() {
  const std::uint32_t previousClass = priority_.GetPriorityClass();
  const bool raised = priority_.SetPriorityClass(kRealtimePriorityClass);

  std::int64_t t0 = clock_.HighResCounter();
  std::int64_t t1 = t0;
  for (int i = 0; i < kCalibrationReads; ++i) {
    t1 = clock_.HighResCounter();
  }
  // The last read comes 100 reads after t0, so a difference of 250 counts means 2.5 a read,
  // rounded to the even 2.
  const std::int64_t counterCost = RoundHalfEven(static_cast<double>(t1 - t0) / kCalibrationReads);

  t0 = clock_.HighResCounter();
  for (int i = 0; i < kCalibrationReads; ++i) {
    clock_.HighResFrequency();
  }
  t1 = clock_.HighResCounter();
  // The span also holds the closing counter read, so one counterCost comes off before dividing.
  const std::int64_t frequencyCost =
      RoundHalfEven(static_cast<double>(t1 - t0 - counterCost) / kCalibrationReads);

  // DelayMicroseconds makes one frequency query and at least two counter reads: the one that sets
  // the target and the first loop test.
  delayOverhead_ = static_cast<std::int32_t>(frequencyCost + 2 * counterCost);
  if (raised) {
    priority_.SetPriorityClass(previousClass);
  }
}

void SystemServices::DelayMicroseconds(double microseconds) {
  const double frequency = static_cast<double>(clock_.HighResFrequency());
  const double span = frequency * microseconds / 1000000.0;
  const double target = static_cast<double>(clock_.HighResCounter()) + span;
  const double end = target - delayOverhead_;
  while (static_cast<double>(clock_.HighResCounter()) < end) {
  }
}

std::string SystemServices::GetVersionString() {
  return FormatFileVersion(BuiltFileVersion());
}

}  // namespace orvexa::platform
