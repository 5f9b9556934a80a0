// Records a readout every 50 ms of real time into the file named by its
// argument, and after each one tells on its standard output how many rows
// it has handed over, until it is killed.
#include <cstdio>
#include <iostream>
#include <string>

#include "chart/ReadoutTimeline.h"
#include "chart/Recording.h"
#include "platform/SteadyClock.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: orvexa_recording_child FILE\n";
    return 2;
  }
  orvexa::platform::SteadyClock clock;
  std::string failure;
  auto recording = orvexa::chart::Recording::Start(argv[1], clock.TickCount(), &failure);
  if (recording == nullptr) {
    std::cerr << failure << "\n";
    return 1;
  }
  orvexa::chart::ReadoutTimeline timeline;
  for (;;) {
    clock.Sleep(50);
    orvexa::chip::ReadoutRecord record;
    record.timeMs = clock.TickCount();
    record.valid = true;
    record.rawPosition = static_cast<std::uint16_t>(recording->Writer().RowsTaken() % 4096);
    record.magnet = orvexa::chip::MagnetStatusOf(0);
    recording->Add(record, timeline.WallMs(record.timeMs));
    std::printf("%llu\n", static_cast<unsigned long long>(recording->Writer().RowsTaken()));
    std::fflush(stdout);
  }
}
