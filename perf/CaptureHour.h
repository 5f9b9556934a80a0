#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvexa::perf {

struct Figure;

// An hour (or `hours`) of the poll cycle's calls captured in virtual time,
// and that capture replayed.
struct CaptureHourFigures {
  bool ran = false;
  int hours = 0;
  std::uint64_t ticks = 0;
  std::uint64_t calls = 0;  // in the capture
  std::uint64_t bytes = 0;  // the capture's size
  double captureWallSeconds = 0.0;
  double readWallSeconds = 0.0;    // reading the capture
  double replayWallSeconds = 0.0;  // reading and replaying it
  // Whether the replay gave each tick the captured tick's readout and never
  // left the capture.
  bool replaySame = false;
  std::string failure;
};

// Runs the poll cycle's calls on the virtual box for `hours` of virtual
// time, as the main window makes them every 50 ms (the device list and the
// bus scan once a second, the check that the box is there, the readout),
// through a capture into a scratch folder; then reads the capture and
// replays it, following the same calls on a fresh virtual clock, as a
// program replays a capture with --fast.
CaptureHourFigures CaptureAndReplayInVirtualTime(int hours);

void AddCaptureHour(std::vector<Figure>& figures, const CaptureHourFigures& hour);

}  // namespace orvexa::perf
