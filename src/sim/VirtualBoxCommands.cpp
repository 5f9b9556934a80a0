// What the box answers to each command, and how a reply fault spoils it.

#include <set>

#include "sim/VirtualBox.h"

namespace orvexa::sim {

namespace {

// Works out the reply to one complete command and, when a fault is set, alters that reply before
// it is queued. Answer acts on the supply and the chips at once and returns the reply bytes, where
// an empty vector means the box stays silent. Schedule then calls FaultApplies and ApplyReplyFault
// on replies that are not empty, so a fault changes what the host sees but not what the command
// did. Register values travel high byte first in both directions.
constexpr std::uint8_t kScanEnd = 0x80;
constexpr std::size_t kFirstOutput = 32;
constexpr std::size_t kOutputCount = 4;
constexpr std::size_t kFirstNonEeprom = 32;

void AppendWord(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
  bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

}  // namespace

// Indexes the request without checks because Receive passes on a command only once it has the
// length CommandLength gives: two bytes for 'V' and 'W', one for 'X', three or five for 'Y', three
// for 'Z'.
std::vector<std::uint8_t> VirtualBox::Answer(const std::vector<std::uint8_t>& request) {
  switch (request[0]) {
    case 'V':
      if (VirtualChip* chip = PoweredChipAt(request[1])) {
        return ReadRegisters(*chip, kFirstOutput, kOutputCount);
      }
      return {};
    case 'W':
      if (VirtualChip* chip = PoweredChipAt(request[1])) {
        return ReadRegisters(*chip, 0, VirtualChip::kRegisterCount);
      }
      return {};
    case 'X': {
      std::vector<std::uint8_t> reply;
      if (supplyOn_) {
        // Chips sharing an address answer the probe of that address as one.
        std::set<std::uint8_t> addresses;
        for (const auto& chip : chips_) {
          addresses.insert(chip->Address());
        }
        // The set leaves the addresses in ascending order without duplicates: chips at 0x41, 0x40
        // and 0x40 give 40 41 80. With the supply off the reply is the end byte alone.
        reply.assign(addresses.begin(), addresses.end());
      }
      reply.push_back(kScanEnd);
      return reply;
    }
    case 'Y': {
      const std::size_t reg = request[2];
      VirtualChip* chip = PoweredChipAt(request[1]);
      // The lowest bit of the address byte selects a read, and CommandLength uses the same bit.
      // Only the write form has bytes 3 and 4, so they must not be touched before this return.
      if (request[1] & 1) {
        return chip ? ReadRegisters(*chip, reg, 1) : std::vector<std::uint8_t>{};
      }
      const auto value = static_cast<std::uint16_t>((request[3] << 8) | request[4]);
      const bool refused =
          faults_.refuseWrites || (faults_.refuseEepromWrites && reg < kFirstNonEeprom);
      // The order matters: a refused write never reaches the chip, and a missing or unpowered chip
      // is not dereferenced. Each of these cases is answered 0, whereas a read without a chip gets
      // no reply.
      const bool written = !refused && chip != nullptr && chip->WriteRegister(reg, value);
      return {static_cast<std::uint8_t>(written ? 1 : 0)};
    }
    default:  // 'Z'
      switch (request[1]) {
        case 2:
          return {request[2]};
        case 3:
          // Takes effect even though nothing is sent back; the host can ask for the state with
          // subcommand 4.
          SetSupply(request[2] != 0);
          return {};
        case 4:
          return {static_cast<std::uint8_t>(supplyOn_ ? 1 : 0)};
        default:
          return {};
      }
  }
}

// Drops the read bit to get the bus address, so 0x80 and 0x81 both mean chip 0x40.
VirtualChip* VirtualBox::PoweredChipAt(std::uint8_t addressByte) {
  return supplyOn_ ? ChipAt(static_cast<std::uint8_t>(addressByte >> 1)) : nullptr;
}

std::vector<std::uint8_t> VirtualBox::ReadRegisters(VirtualChip& chip, std::size_t first,
                                                    std::size_t count) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(count * 2);
  // The chip latches all four outputs at once; reading each of them anew would
  // let the magnet move between them and tear the reply.
  bool outputsLatched = false;
  for (std::size_t reg = first; reg < first + count; ++reg) {
    const bool output = reg >= kFirstOutput && reg < kFirstOutput + kOutputCount;
    if (output && outputsLatched) {
      AppendWord(bytes, chip.StoredRegister(reg));
      continue;
    }
    // The first output in the range goes through ReadRegister and the rest through StoredRegister:
    // for 'V', register 32 is read and 33 to 35 are taken as stored. The flag is local, so the
    // next command reads afresh.
    outputsLatched = outputsLatched || output;
    AppendWord(bytes, chip.ReadRegister(reg));
  }
  return bytes;
}

// A negative count never runs out, 0 means the fault is used up, and a command of 0 matches every
// command.
bool VirtualBox::FaultApplies(char command) const {
  return faults_.replyFault != ReplyFault::None && faults_.replyFaultCount != 0 &&
         (faults_.replyFaultCommand == 0 || faults_.replyFaultCommand == command);
}

void VirtualBox::ApplyReplyFault(std::vector<std::uint8_t>& reply, std::uint32_t& readyTick) {
  switch (faults_.replyFault) {
    case ReplyFault::None:
      return;
    case ReplyFault::Drop:
      reply.clear();
      break;
    case ReplyFault::Truncate:
      // Needs a reply that is not empty, which Schedule ensures. A one-byte reply becomes empty
      // and is then not sent at all.
      reply.pop_back();
      break;
    case ReplyFault::Pad:
      reply.push_back(NoiseByte());
      break;
    case ReplyFault::Delay:
      readyTick += kReplyDelayFaultMs;
      break;
    case ReplyFault::Noise: {
      std::vector<std::uint8_t> noisy;
      noisy.reserve(kNoiseBytes + reply.size());
      for (std::size_t i = 0; i < kNoiseBytes; ++i) {
        noisy.push_back(NoiseByte());
      }
      noisy.insert(noisy.end(), reply.begin(), reply.end());
      reply = std::move(noisy);
      break;
    }
    case ReplyFault::Long:
      for (std::size_t i = 0; i < kLongReplyExtraBytes; ++i) {
        reply.push_back(NoiseByte());
      }
      break;
    case ReplyFault::Replace:
      // Copied, not moved, so the replacement is still there for later replies while the count
      // lasts.
      reply = faults_.replacementReply;
      break;
    case ReplyFault::Garble:
      for (std::uint8_t& byte : reply) {
        // Noise that happened to equal the true byte would hide the fault.
        std::uint8_t noise = NoiseByte();
        if (noise == byte) {
          // The complement differs in every bit, so it can never equal the true byte: 0x5A becomes
          // 0xA5.
          noise = static_cast<std::uint8_t>(~byte);
        }
        byte = noise;
      }
      break;
  }
  // Only positive counts go down, which keeps a negative one in force indefinitely.
  if (faults_.replyFaultCount > 0) {
    --faults_.replyFaultCount;
  }
}

// The state must never be 0, since these steps would then yield 0 for ever; from any other value
// they cannot reach it.
std::uint8_t VirtualBox::NoiseByte() {
  // xorshift32: repeatable noise, so a failing test fails the same way again.
  noiseState_ ^= noiseState_ << 13;
  noiseState_ ^= noiseState_ >> 17;
  noiseState_ ^= noiseState_ << 5;
  return static_cast<std::uint8_t>(noiseState_ >> 24);
}

}  // namespace orvexa::sim
