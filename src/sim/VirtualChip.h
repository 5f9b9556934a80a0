#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/Clock.h"
#include "sim/AngleError.h"
#include "sim/MagnetState.h"

namespace orvexa::sim {

// One encoder chip on the box's bus: 56 registers of 16 bits.
//  - 0 to 7: the EEPROM image (EEPROM register k holds the stored value of
//    register 48 + k); a write of register 0 makes 48 to 55 follow 0 to 7.
//  - 32 to 35: outputs, computed at each read from the magnet, the angle
//    error and the configuration (zero position, direction, resolution,
//    tacho range).
//  - 48 to 55: configuration; register 48 bits 0 to 6 are the bus address,
//    so a write that changes them moves the chip at once.
// Switching the supply on loads 48 to 55 from the EEPROM image.
class VirtualChip {
 public:
  static constexpr std::size_t kRegisterCount = 56;

  VirtualChip(platform::Clock& clock, std::uint8_t address);

  std::uint8_t Address() const { return registers_[48] & 0x7F; }

  // What the bus sees: outputs computed now.
  std::uint16_t ReadRegister(std::size_t reg);
  // A bus write. False when the chip refuses it (register out of range).
  bool WriteRegister(std::size_t reg, std::uint16_t value);
  // Sets a register directly, as a test or the bench would, with no side effect.
  void SetRegister(std::size_t reg, std::uint16_t value);
  // The stored value, without computing outputs.
  std::uint16_t StoredRegister(std::size_t reg) const { return registers_.at(reg); }

  // EEPROM bits that keep a value whatever is written (mask: the stuck bits).
  void SetStuckEepromBits(std::size_t eepromReg, std::uint16_t mask, std::uint16_t value);
  void ClearStuckEepromBits();

  void SetMagnet(const MagnetState& magnet);
  // The magnet now, its angle advanced by its speed.
  MagnetState Magnet();

  // What the chip adds to the magnet's angle; exact until set.
  const AngleError& GetAngleError() const { return angleError_.Settings(); }
  void SetAngleError(const AngleError& error) { angleError_.Set(error); }
  // Starts the angle noise afresh from `seed`, so a run can be repeated.
  void SeedAngleNoise(std::uint32_t seed) { angleError_.Seed(seed); }

  // Called by the box when the supply comes on.
  void PowerUp();

 private:
  double NowSeconds();
  void ComputeOutputs();

  platform::Clock& clock_;
  std::array<std::uint16_t, kRegisterCount> registers_{};
  std::array<std::uint16_t, 8> stuckMask_{};
  std::array<std::uint16_t, 8> stuckValue_{};
  MagnetState magnet_;
  double magnetSetAt_ = 0.0;
  AngleErrorModel angleError_;
};

}  // namespace orvexa::sim
