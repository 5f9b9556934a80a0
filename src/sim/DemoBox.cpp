#include "sim/DemoBox.h"

#include "sim/SimDriver.h"

namespace orvexa::sim {

namespace {

constexpr std::uint32_t kLatencyTimerMs = 16;

// Address 0 and the 3.3 V regulator; zero position 0, clockwise; three pole
// pairs, 1024 Hz tacho range and the tacho on the Vout/Tout pin.
constexpr std::uint16_t kConfiguration[8] = {0x0100, 0x0000, 0x0000, 0x8050,
                                             0x0000, 0x0000, 0x0000, 0x0000};

}  // namespace

VirtualBox& AddDemoBox(SimDriver& driver) {
  VirtualBox& box = driver.AddBox("OX-DEMO-0001");
  box.SetReplyLatencyMs(kLatencyTimerMs);
  VirtualChip& chip = box.AddChip(0);
  for (std::size_t k = 0; k < 8; ++k) {
    chip.SetRegister(k, kConfiguration[k]);
    chip.SetRegister(48 + k, kConfiguration[k]);
  }
  chip.SetMagnet({.angleDegrees = 0.0, .speedHz = 0.25, .agcGain = 9});
  return box;
}

}  // namespace orvexa::sim
