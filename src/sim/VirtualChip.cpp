#include "sim/VirtualChip.h"

#include <algorithm>
#include <cmath>

namespace orvexa::sim {

namespace {

constexpr std::size_t kEepromCount = 8;
constexpr std::size_t kFirstOutput = 32;
constexpr std::size_t kLastOutput = 35;
constexpr std::size_t kFirstConfig = 48;

constexpr std::uint16_t kPositionMask = 0x0FFF;
constexpr std::uint16_t kPositionWarning = 0x8000;
constexpr std::uint16_t kSignCcw = 0x1000;
constexpr std::uint16_t kTooClose = 1u << 13;
constexpr std::uint16_t kTooFar = 1u << 14;
constexpr std::uint16_t kTachoMax = 1023;
constexpr std::uint16_t kTachoOverflow = 1u << 10;

bool InRange(std::size_t reg) {
  return reg < VirtualChip::kRegisterCount;
}

bool IsOutput(std::size_t reg) {
  return reg >= kFirstOutput && reg <= kLastOutput;
}

}  // namespace

VirtualChip::VirtualChip(platform::Clock& clock, std::uint8_t address) : clock_(clock) {
  // The stored configuration carries the address too, or the first power-up
  // would move the chip to address 0.
  registers_[0] = address & 0x7F;
  registers_[kFirstConfig] = address & 0x7F;
  magnetSetAt_ = NowSeconds();
}

std::uint16_t VirtualChip::ReadRegister(std::size_t reg) {
  if (!InRange(reg)) {
    return 0;
  }
  if (IsOutput(reg)) {
    ComputeOutputs();
  }
  return registers_[reg];
}

bool VirtualChip::WriteRegister(std::size_t reg, std::uint16_t value) {
  if (!InRange(reg)) {
    return false;
  }
  if (IsOutput(reg)) {
    return true;  // the outputs are the chip's own; a write does no harm
  }
  if (reg >= kEepromCount) {
    registers_[reg] = value;
    return true;
  }
  registers_[reg] =
      static_cast<std::uint16_t>((value & ~stuckMask_[reg]) | (stuckValue_[reg] & stuckMask_[reg]));
  if (reg == 0) {
    // Writing the first EEPROM word is how the chip is told to take its
    // stored configuration again.
    std::copy_n(registers_.begin(), kEepromCount, registers_.data() + kFirstConfig);
  } else {
    // The other words are written through to their configuration register,
    // so storing the configuration word by word leaves the registers as they
    // are, and a stuck cell shows as a difference between the two.
    registers_[kFirstConfig + reg] = value;
  }
  return true;
}

void VirtualChip::SetRegister(std::size_t reg, std::uint16_t value) {
  registers_.at(reg) = value;
}

void VirtualChip::SetStuckEepromBits(std::size_t eepromReg, std::uint16_t mask,
                                     std::uint16_t value) {
  if (eepromReg >= kEepromCount) {
    return;
  }
  stuckMask_[eepromReg] = mask;
  stuckValue_[eepromReg] = static_cast<std::uint16_t>(value & mask);
  // A stuck cell reads as stuck from the start, not only after the next write.
  registers_[eepromReg] =
      static_cast<std::uint16_t>((registers_[eepromReg] & ~mask) | stuckValue_[eepromReg]);
}

void VirtualChip::ClearStuckEepromBits() {
  stuckMask_.fill(0);
  stuckValue_.fill(0);
}

void VirtualChip::SetMagnet(const MagnetState& magnet) {
  magnet_ = magnet;
  magnetSetAt_ = NowSeconds();
}

MagnetState VirtualChip::Magnet() {
  MagnetState now = magnet_;
  const double turned = magnet_.speedHz * 360.0 * (NowSeconds() - magnetSetAt_);
  double angle = std::fmod(magnet_.angleDegrees + turned, 360.0);
  if (angle < 0.0) {
    angle += 360.0;
  }
  now.angleDegrees = angle;
  return now;
}

void VirtualChip::PowerUp() {
  std::copy_n(registers_.begin(), kEepromCount, registers_.data() + kFirstConfig);
}

double VirtualChip::NowSeconds() {
  return static_cast<double>(clock_.HighResCounter()) /
         static_cast<double>(clock_.HighResFrequency());
}

void VirtualChip::ComputeOutputs() {
  const MagnetState magnet = Magnet();
  const std::uint16_t reg49 = registers_[49];
  const std::uint16_t reg51 = registers_[51];

  const double angleCounts = angleError_.Apply(magnet.angleDegrees / 360.0 * 4096.0);
  const auto absolute =
      static_cast<std::uint16_t>(static_cast<long long>(std::floor(angleCounts)) & kPositionMask);
  const std::uint16_t zero = reg49 & kPositionMask;
  std::uint16_t relative = (reg49 & kSignCcw) ? static_cast<std::uint16_t>(zero - absolute)
                                              : static_cast<std::uint16_t>(absolute - zero);
  const int droppedBits = reg51 & 0x7;  // 12 bits of resolution less this many
  relative &= static_cast<std::uint16_t>(kPositionMask & ~((1u << droppedBits) - 1u));

  const bool inRange = magnet.distance == MagnetDistance::InRange;
  const bool tooClose = magnet.distance == MagnetDistance::TooClose;
  const bool tooFar = magnet.distance == MagnetDistance::TooFar;
  const std::uint16_t warning = inRange ? 0 : kPositionWarning;
  registers_[32] = relative | warning;
  registers_[33] = absolute | warning;
  registers_[34] = static_cast<std::uint16_t>((tooClose ? kTooClose : 0) | (tooFar ? kTooFar : 0));

  const double fullScaleHz = static_cast<double>(2048 >> ((reg51 >> 6) & 0x7));
  const double counts = std::floor(std::abs(magnet.speedHz) / fullScaleHz * 1024.0);
  std::uint16_t tacho = 0;
  if (counts > kTachoMax) {
    tacho = kTachoMax | kTachoOverflow;
  } else {
    tacho = static_cast<std::uint16_t>(counts);
  }
  const int gain = tooFar ? 15 : tooClose ? 0 : std::clamp(magnet.agcGain, 0, 15);
  registers_[35] = static_cast<std::uint16_t>(tacho | (gain << 12));
}

}  // namespace orvexa::sim
