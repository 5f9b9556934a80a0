#pragma once

#include <optional>

namespace orvexa::perf {

// CPU time the process has used so far, user and system, all threads.
double ProcessCpuSeconds();
// How often the process has given up the processor of its own accord so
// far (it slept or waited), summed over its threads. Each such wake-up costs
// the system a switch of task, whatever the program did while awake.
long VoluntarySwitches();
// The most memory the process has held resident at one time, in MiB.
double PeakResidentMiB();
// Seconds since the kernel started this process, to the kernel's clock tick
// (10 ms on most systems); nothing where the kernel does not tell.
std::optional<double> SecondsSinceProcessStart();

}  // namespace orvexa::perf
