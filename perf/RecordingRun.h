#pragma once

#include <cstdint>
#include <string>

namespace orvexa::perf {

// What recording `hours` of readouts in virtual time cost and wrote.
struct RecordingFigures {
  bool ran = false;
  int hours = 0;
  std::uint64_t readouts = 0;
  std::uint64_t rows = 0;      // handed to the recording
  std::uint64_t fileRows = 0;  // in the file at the end, the header not counted
  double peakGrowthMiB = 0.0;  // resident memory over what it was at the start
  double wallSeconds = 0.0;
  std::string failure;
};

// Reads the virtual box's outputs every 50 ms of virtual time for `hours`,
// as the poll cycle does, and records every readout to a file in a scratch
// folder, watching the process's resident memory throughout.
RecordingFigures RecordInVirtualTime(int hours);

}  // namespace orvexa::perf
