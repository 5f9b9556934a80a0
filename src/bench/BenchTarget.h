#pragma once

#include <cstdint>
#include <map>

namespace orvexa::sim {
class SimDriver;
class VirtualBox;
class VirtualChip;
}  // namespace orvexa::sim

namespace orvexa::bench {

// An EEPROM bit the bench holds at a value.
struct StuckBit {
  int eepromRegister = 3;
  int bit = 0;
  bool value = true;
};

// Which box and which chip the bench shows and acts on, and what the bench
// did to them that the simulator cannot tell back (a stuck EEPROM bit).
// Boxes and chips can go away under the bench's feet, so the accessors only
// hand out a pointer that the driver still owns.
class BenchTarget {
 public:
  explicit BenchTarget(sim::SimDriver& driver);

  sim::SimDriver& Driver() { return driver_; }

  // The selected box, or null when the driver has none.
  sim::VirtualBox* Box();
  // The selected chip on the selected box, or null when its bus is empty.
  // A chip that left the bus gives way to the first one left.
  sim::VirtualChip* Chip();

  // Selecting a box selects the first chip on its bus.
  void SelectBox(sim::VirtualBox* box);
  void SelectChip(sim::VirtualChip* chip);

  // A further box with a serial number no other box has and one factory-fresh
  // chip at address 0; it becomes the selection.
  sim::VirtualBox& AddBox();
  // A factory-fresh chip on the selected box's bus; it becomes the selection.
  // Null without a box, or when a chip answers at that address already.
  sim::VirtualChip* AddChip(std::uint8_t address);
  // Takes the chip off the selected box's bus.
  void RemoveChip(sim::VirtualChip* chip);

  // The stuck bit the bench set on the selected chip, if any.
  const StuckBit* StuckBitOfChip();
  // Holds the bit on the selected chip (replacing any other it held there),
  // or lets it go when `stuck` is null.
  void SetStuckBit(const StuckBit* stuck);

 private:
  bool OwnsBox(const sim::VirtualBox* box) const;

  sim::SimDriver& driver_;
  sim::VirtualBox* box_ = nullptr;
  sim::VirtualChip* chip_ = nullptr;
  std::map<const sim::VirtualChip*, StuckBit> stuckBits_;
};

}  // namespace orvexa::bench
