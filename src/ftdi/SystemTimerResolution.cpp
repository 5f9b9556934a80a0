#include "ftdi/SystemTimerResolution.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <timeapi.h>

#include <mutex>
#endif

namespace orvexa::ftdi {

void RaiseSystemTimerResolution() {
#ifdef _WIN32
  static std::once_flag raised;
  // Never lowered again: the program's waits need it until it ends.
  std::call_once(raised, [] { timeBeginPeriod(1); });
#endif
}

}  // namespace orvexa::ftdi
