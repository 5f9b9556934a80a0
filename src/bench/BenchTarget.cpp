/*
 * Keeps the bench's selection of a box and a chip valid while the driver's boxes and their chips
 * come and go. The stored pointers may be stale, so they are looked up among the owned objects
 * before use, and a lost selection falls back to the first box or chip. Chip goes through Box, so
 * the box is settled first. Stuck bits are remembered here for each chip.
 */
#include "bench/BenchTarget.h"

#include <algorithm>
#include <string>
#include <vector>

#include "bench/BenchNaming.h"
#include "sim/SimDriver.h"

namespace orvexa::bench {

namespace {

// Compares addresses only and never follows `chip`, so a pointer to a chip that is gone may be
// passed in.
bool OnBus(const sim::VirtualBox& box, const sim::VirtualChip* chip) {
  return std::any_of(box.Chips().begin(), box.Chips().end(),
                     [chip](const auto& owned) { return owned.get() == chip; });
}

sim::VirtualChip* FirstChip(const sim::VirtualBox& box) {
  return box.Chips().empty() ? nullptr : box.Chips().front().get();
}

}  // namespace

BenchTarget::BenchTarget(sim::SimDriver& driver) : driver_(driver) {}

bool BenchTarget::OwnsBox(const sim::VirtualBox* box) const {
  return box != nullptr && std::any_of(driver_.Boxes().begin(), driver_.Boxes().end(),
                                       [box](const auto& owned) { return owned.get() == box; });
}

sim::VirtualBox* BenchTarget::Box() {
  if (!OwnsBox(box_)) {
    box_ = driver_.Boxes().empty() ? nullptr : driver_.Boxes().front().get();
    // The chip belonged to the box that is gone; cleared, it makes Chip pick the first one on the
    // new box.
    chip_ = nullptr;
  }
  return box_;
}

sim::VirtualChip* BenchTarget::Chip() {
  sim::VirtualBox* box = Box();
  if (box == nullptr) {
    return nullptr;
  }
  if (chip_ == nullptr || !OnBus(*box, chip_)) {
    chip_ = FirstChip(*box);
  }
  return chip_;
}

void BenchTarget::SelectBox(sim::VirtualBox* box) {
  // Selecting the same box again returns early and so keeps the chip selected on it.
  if (!OwnsBox(box) || box == box_) {
    return;
  }
  box_ = box;
  chip_ = FirstChip(*box);
}

void BenchTarget::SelectChip(sim::VirtualChip* chip) {
  sim::VirtualBox* box = Box();
  if (box != nullptr && OnBus(*box, chip)) {
    chip_ = chip;
  }
}

sim::VirtualBox& BenchTarget::AddBox() {
  std::vector<std::string> serials;
  for (const auto& box : driver_.Boxes()) {
    serials.push_back(box->SerialNumber());
  }
  const sim::VirtualBox* model = Box();
  // A new box follows the selected one's serial number and reply latency. With no box to follow,
  // the first serial number comes out as "OX-BENCH-0001", since the number is raised before it is
  // tried.
  const std::string serial =
      NextSerialNumber(model != nullptr ? model->SerialNumber() : "OX-BENCH-0000", serials);
  sim::VirtualBox& box = driver_.AddBox(serial);
  if (model != nullptr) {
    box.SetReplyLatencyMs(model->ReplyLatencyMs());
  }
  box.AddChip(0);
  box_ = &box;
  chip_ = FirstChip(box);
  return box;
}

sim::VirtualChip* BenchTarget::AddChip(std::uint8_t address) {
  sim::VirtualBox* box = Box();
  if (box == nullptr || box->ChipAt(address) != nullptr) {
    return nullptr;
  }
  chip_ = &box->AddChip(address);
  return chip_;
}

void BenchTarget::RemoveChip(sim::VirtualChip* chip) {
  sim::VirtualBox* box = Box();
  if (box == nullptr || !OnBus(*box, chip)) {
    return;
  }
  const bool wasSelected = chip_ == chip;
  // The map is keyed by the chip's address in memory, which a later chip may be given again. An
  // entry left behind would then show up as that chip's stuck bit.
  stuckBits_.erase(chip);
  box->RemoveChip(*chip);
  if (wasSelected) {
    chip_ = FirstChip(*box);
  }
}

const StuckBit* BenchTarget::StuckBitOfChip() {
  const auto it = stuckBits_.find(Chip());
  return it == stuckBits_.end() ? nullptr : &it->second;
}

void BenchTarget::SetStuckBit(const StuckBit* stuck) {
  sim::VirtualChip* chip = Chip();
  if (chip == nullptr) {
    return;
  }
  // The chip keeps one stuck mask for each EEPROM word; the bench holds at
  // most one bit, so the old one is let go first.
  chip->ClearStuckEepromBits();
  if (stuck == nullptr) {
    stuckBits_.erase(chip);
    return;
  }
  // Bit 3 gives the mask 0x0008. The same mask as the value holds the bit at 1, and 0 holds it at
  // 0.
  const auto mask = static_cast<std::uint16_t>(1u << stuck->bit);
  chip->SetStuckEepromBits(static_cast<std::size_t>(stuck->eepromRegister), mask,
                           stuck->value ? mask : 0);
  stuckBits_[chip] = *stuck;
}

}  // namespace orvexa::bench
