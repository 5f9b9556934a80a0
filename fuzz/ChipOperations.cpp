// The chip layer's operations, which build register writes from what they
// read: whatever the box answers, a written value is built only from values
// that arrived whole (or, where the operation works from RegMirror, from
// what RegMirror held).
#include <algorithm>
#include <string>

#include "FuzzCheck.h"
#include "Operations.h"
#include "chip/AddressAndZero.h"
#include "chip/ConfigFields.h"
#include "chip/ConfigurationFile.h"
#include "chip/EepromTransfer.h"
#include "chip/FieldEditing.h"
#include "chip/PowerDownSuspension.h"
#include "chip/RegisterMap.h"
#include "protocol/BoxProtocol.h"

namespace orvexa::fuzz {

namespace {

// Masks an input byte down to an address from 0 to 127, and picks the address out of register 48
// when the result is checked.
constexpr std::uint16_t kAddressBits = 0x007F;
// Limits a zero position to 0 to 4095; the top four bits of its register are not the operation's
// to change.
constexpr std::uint16_t kZeroBits = 0x0FFF;

// Runs after the operation has returned, because it compares `before` with what RegMirror holds
// now. `ownBits` are left out of the comparison of written values, so 0 demands that all sixteen
// bits be known. With `mirrorCounts` false, only values that arrived during the operation may be
// written back.
void CheckChipOperation(const FuzzWorld& world, const Mirror& before, std::uint16_t ownBits,
                        bool mirrorCounts) {
  const std::vector<Exchange>& exchanges = world.driver.Exchanges();
  CheckMirrorChanges(before, world.state.RegMirror, exchanges);
  CheckWrittenValuesKnown(before, exchanges, ownBits, mirrorCounts);
}

// The last reply to a read of all registers that came whole, if any.
const Exchange* LastWholeReadAll(const FuzzWorld& world) {
  // The search runs from the newest exchange backwards. A reply that is too short is passed over
  // in favour of an older whole one, and surplus bytes do not disqualify a reply.
  const std::vector<Exchange>& exchanges = world.driver.Exchanges();
  const auto found = std::find_if(exchanges.rbegin(), exchanges.rend(), [](const Exchange& e) {
    return e.request.size() == 2 && e.request[0] == protocol::kReadAll &&
           e.waiting.size() >= protocol::kAllRegistersBytes;
  });
  // The pointer leads into the driver's own list, so use it before the link sends anything more.
  return found == exchanges.rend() ? nullptr : &*found;
}

// The two modulo steps turn any input bytes into a valid field and item. The bits outside the
// field must come from a value read during this operation, since RegMirror does not count here.
void WriteField(FuzzWorld& world, const Mirror& before) {
  const auto field =
      static_cast<chip::ConfigField>(world.input.Next() % chip::kConfigFields.size());
  const chip::FieldDef& def = chip::Field(field);
  const int item = world.input.Next() % def.itemCount;
  chip::StepsBeforeWrite(world.state, field, item);
  chip::WriteFieldItem(world.link, field, item);
  CheckChipOperation(world, before, def.mask, false);
  const std::uint16_t bits = chip::EncodeItem(def, item) & def.mask;
  // The loop also accepts an operation that wrote nothing, as when its read failed; it judges only
  // the writes that went out.
  for (const Exchange& exchange : world.driver.Exchanges()) {
    if (const std::optional<RegisterValue> written = WrittenValue(exchange)) {
      ORVEXA_FUZZ_CHECK(written->reg == def.reg && (written->value & def.mask) == bits,
                        "a field write writes the chosen item into its field");
    }
  }
}

// The low bit of one input byte picks the style, and with it the rule for written values:
// Programming may build on what RegMirror held, while ReadFirstWriteOnce must use a value that
// arrived.
void SuspendAroundReadAll(FuzzWorld& world, const Mirror& before) {
  const bool programming = (world.input.Next() & 1) != 0;
  chip::PowerDownSuspension suspension(
      world.link, programming ? chip::PowerDownSuspension::Style::Programming
                              : chip::PowerDownSuspension::Style::ReadFirstWriteOnce);
  // Resume is called only after both the suspension and the full read succeeded; a failure of
  // either goes straight to the check.
  if (suspension.Suspend() && world.link.ReadAllRegisters(world.state.ChipAddress)) {
    suspension.Resume();
  }
  CheckChipOperation(world, before, chip::kPowerDownBit, programming);
}

// Only Programmed and Mismatch claim that an image was compared, so the other outcomes are not
// held to any reply.
void ProgramEeprom(FuzzWorld& world, const Mirror& before) {
  const chip::ProgramOutcome outcome = chip::ProgramEeprom(world.link);
  CheckChipOperation(world, before, chip::kPowerDownBit, true);
  if (outcome == chip::ProgramOutcome::Programmed || outcome == chip::ProgramOutcome::Mismatch) {
    const Exchange* readAll = LastWholeReadAll(world);
    ORVEXA_FUZZ_CHECK(readAll != nullptr, "the image was compared with one that arrived");
    bool matches = true;
    // Word k is set against word 48 + k of the same reply: 0 against 48, up to 7 against 55.
    for (std::size_t k = 0; k < 8; ++k) {
      matches &=
          protocol::ReplyWord(readAll->waiting, k) == protocol::ReplyWord(readAll->waiting, 48 + k);
    }
    // The equality works both ways: Programmed with one differing word fails, and so does Mismatch
    // with all eight words equal.
    ORVEXA_FUZZ_CHECK(matches == (outcome == chip::ProgramOutcome::Programmed),
                      "programming succeeds only when the image read back matches");
  }
}

// A reading that fails claims nothing, so a whole reply is required only when `read` is true.
void ReadEeprom(FuzzWorld& world, const Mirror& before) {
  const bool read = chip::ReadEepromConfiguration(world.link);
  CheckChipOperation(world, before, chip::kPowerDownBit, false);
  ORVEXA_FUZZ_CHECK(!read || LastWholeReadAll(world) != nullptr,
                    "a successful EEPROM reading read all registers");
}

// The old address is saved before the call, because a change that fails must leave exactly that
// value in ChipAddress.
void SetChipAddress(FuzzWorld& world, const Mirror& before) {
  const std::uint8_t addressBefore = world.state.ChipAddress;
  // An input byte of 0x85 gives address 5.
  const auto address = static_cast<std::uint8_t>(world.input.Next() & kAddressBits);
  const bool set = chip::SetChipAddress(world.link, address);
  CheckChipOperation(world, before, kAddressBits, false);
  ORVEXA_FUZZ_CHECK(world.state.ChipAddress == (set ? address : addressBefore),
                    "ChipAddress follows an acknowledged address change only");
  ORVEXA_FUZZ_CHECK(!set || (world.state.RegMirror[chip::kRegConfig0] & kAddressBits) == address,
                    "register 48 holds the new address");
}

// Input bytes 0x1F and 0x23 form 0x1F23, which is masked to 0x0F23. The check of known values
// covers the upper four bits of each write, and the loop below covers the lower twelve.
void SetZeroPosition(FuzzWorld& world, const Mirror& before) {
  const auto zero = static_cast<std::uint16_t>(world.input.NextWord() & kZeroBits);
  chip::SetZeroPosition(world.link, zero);
  CheckChipOperation(world, before, kZeroBits, false);
  for (const Exchange& exchange : world.driver.Exchanges()) {
    if (const std::optional<RegisterValue> written = WrittenValue(exchange)) {
      ORVEXA_FUZZ_CHECK((written->value & kZeroBits) == zero, "the zero position is the one asked");
    }
  }
}

// Goes through the exchanges in the order they were sent, so each write is compared with the
// latest position that came before it. A write with no position before it fails.
void ZeroAtCurrentPosition(FuzzWorld& world, const Mirror& before) {
  const chip::ZeroResult result = chip::ZeroAtCurrentPosition(world.link);
  CheckChipOperation(world, before, kZeroBits, false);
  std::optional<std::uint16_t> position;
  for (const Exchange& exchange : world.driver.Exchanges()) {
    for (const RegisterValue& delivered : DeliveredValues(exchange)) {
      // Only a reply to the outputs command counts as the current position; the same register
      // delivered by another read does not.
      if (exchange.request[0] == protocol::kReadOutputs &&
          delivered.reg == chip::kRegAbsolutePosition) {
        position = delivered.value & kZeroBits;
      }
    }
    if (const std::optional<RegisterValue> written = WrittenValue(exchange)) {
      ORVEXA_FUZZ_CHECK(position && (written->value & kZeroBits) == *position,
                        "the zero is the position that arrived");
    }
  }
  // The text is the decimal form of the low twelve bits: a register holding 0xF00A must show "10".
  if (result.outcome == chip::ZeroOutcome::Zeroed) {
    ORVEXA_FUZZ_CHECK(result.zeroText == std::to_string(world.state.RegMirror[49] & kZeroBits),
                      "the zero shown is register 49's");
  }
}

// No bits are excused here, so each written value must equal in full one known for that register
// or its counterpart.
void WriteConfiguration(FuzzWorld& world, const Mirror& before) {
  chip::WriteConfiguration(world.link);
  CheckChipOperation(world, before, 0, true);
}

}  // namespace

// The functions above are local to this file, so a new one runs only once it has an entry here.
// The table is built on the first call and lasts for the rest of the run.
const std::vector<Operation>& ChipOperations() {
  static const std::vector<Operation> operations{
      {"WriteField", WriteField},
      {"SuspendAroundReadAll", SuspendAroundReadAll},
      {"ProgramEeprom", ProgramEeprom},
      {"ReadEeprom", ReadEeprom},
      {"SetChipAddress", SetChipAddress},
      {"SetZeroPosition", SetZeroPosition},
      {"ZeroAtCurrentPosition", ZeroAtCurrentPosition},
      {"WriteConfiguration", WriteConfiguration},
  };
  return operations;
}

}  // namespace orvexa::fuzz
