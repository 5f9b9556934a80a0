/*
 * Replaces the process with one run through the wrapper unless LD_PRELOAD shows it is already
 * there, and raises its scheduling priority as far as the system permits.
 */
#include "UnderUmockdev.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace orvexa::testing {

namespace {

bool UnderUmockdevWrapper() {
  const char* preload = std::getenv("LD_PRELOAD");
  return preload != nullptr &&
         std::string(preload).find("libumockdev-preload") != std::string::npos;
}

}  // namespace

void RestartUnderUmockdev(int argc, char** argv) {
  if (UnderUmockdevWrapper()) {
    return;
  }
  // argv goes in whole after the wrapper's name, since its first entry is the program to run
  // again.
  std::vector<char*> arguments{const_cast<char*>(ORVEXA_UMOCKDEV_WRAPPER)};
  arguments.insert(arguments.end(), argv, argv + argc);
  arguments.push_back(nullptr);
  execv(ORVEXA_UMOCKDEV_WRAPPER, arguments.data());
  // Reached only when execv fails: on success it does not return.
  std::perror("cannot start " ORVEXA_UMOCKDEV_WRAPPER);
  std::exit(1);
}

std::string RunAheadOfTheMachine() {
  sched_param realTime{};
  realTime.sched_priority = sched_get_priority_min(SCHED_RR);
  if (sched_setscheduler(0, SCHED_RR, &realTime) == 0) {
    return "real-time round-robin scheduling";
  }
  // Lower is stronger, so the first value accepted is the best one allowed.
  for (int niceness = -20; niceness < 0; ++niceness) {
    if (setpriority(PRIO_PROCESS, 0, niceness) == 0) {
      return "niceness " + std::to_string(niceness);
    }
  }
  return "normal scheduling";
}

}  // namespace orvexa::testing
