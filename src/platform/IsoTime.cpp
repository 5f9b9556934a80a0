/*
 * Turns epoch milliseconds into UTC text by splitting them into a calendar date and a time of day,
 * and reads the system clock in the same unit.
 */
#include "platform/IsoTime.h"

#include <chrono>
#include <cstdio>

namespace orvexa::platform {

std::string IsoUtcText(std::int64_t epochMs) {
  using namespace std::chrono;
  const sys_time<milliseconds> time{milliseconds{epochMs}};
  // Rounds down, not towards zero, so the time of day is never negative: -1 ms gives 1969-12-31
  // and 23:59:59.999.
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss<milliseconds> clock{time - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int{date.year()},
                unsigned{date.month()}, unsigned{date.day()},
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()),
                static_cast<int>(clock.subseconds().count()));
  return text;
}

std::int64_t EpochMsNow() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace orvexa::platform
