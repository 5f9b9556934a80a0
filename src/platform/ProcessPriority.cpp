/*
 * Reads and sets the process's scheduling class, directly on Windows and elsewhere through a table
 * that maps classes to nice values. There, a read remembers the exact nice value for a later set.
 */
#include "platform/ProcessPriority.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>

#include <cerrno>
#endif

namespace orvexa::platform {

#ifdef _WIN32

std::uint32_t SystemProcessPriority::GetPriorityClass() {
  return ::GetPriorityClass(::GetCurrentProcess());
}

bool SystemProcessPriority::SetPriorityClass(std::uint32_t priorityClass) {
  return ::SetPriorityClass(::GetCurrentProcess(), priorityClass) != 0;
}

#else

namespace {

struct NiceOfClass {
  std::uint32_t priorityClass;
  int nice;
};

// Ordered from the most to the least favoured class.
constexpr NiceOfClass kNiceOfClass[] = {
    {kRealtimePriorityClass, -20}, {kHighPriorityClass, -10},       {kAboveNormalPriorityClass, -5},
    {kNormalPriorityClass, 0},     {kBelowNormalPriorityClass, 10}, {kIdlePriorityClass, 19},
};

}  // namespace

std::uint32_t SystemProcessPriority::GetPriorityClass() {
  // -1 is also a valid nice value, so only errno, cleared beforehand, tells a failure.
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, 0);
  if (nice == -1 && errno != 0) {
    return kNormalPriorityClass;
  }
  lastNice_ = nice;
  lastClass_ = kIdlePriorityClass;
  // The first entry not below the nice value wins, which relies on the table's ascending order: 5
  // passes 0 and stops at 10, below normal.
  for (const auto& entry : kNiceOfClass) {
    if (nice <= entry.nice) {
      lastClass_ = entry.priorityClass;
      break;
    }
  }
  return lastClass_;
}

bool SystemProcessPriority::SetPriorityClass(std::uint32_t priorityClass) {
  // After reading nice 5 as below normal, setting that class gives 5 again, not the table's 10.
  if (priorityClass == lastClass_) {
    return setpriority(PRIO_PROCESS, 0, lastNice_) == 0;
  }
  for (const auto& entry : kNiceOfClass) {
    if (entry.priorityClass == priorityClass) {
      return setpriority(PRIO_PROCESS, 0, entry.nice) == 0;
    }
  }
  return false;
}

#endif

}  // namespace orvexa::platform
