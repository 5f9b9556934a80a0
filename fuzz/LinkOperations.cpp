// The protocol operations of the link, each with what its result says about
// RegMirror, FoundAddresses and ChipPowered.
#include <algorithm>

#include "FuzzCheck.h"
#include "Operations.h"
#include "protocol/BoxProtocol.h"

namespace orvexa::fuzz {

namespace {

// Reads of registers past the mirror are asked for too: they must be refused.
constexpr int kRegisterChoices = 64;
// Parameters past 15 are asked for too: they must be refused.
constexpr int kParameterChoices = 18;

// The one exchange of a single-command operation, or null when nothing was
// sent (no box open). A command that did not reach the box has no bytes
// waiting after it.
const Exchange* OnlyExchange(const FuzzWorld& world) {
  const std::vector<Exchange>& exchanges = world.driver.Exchanges();
  ORVEXA_FUZZ_CHECK(exchanges.size() <= 1, "the operation sends one command");
  return exchanges.empty() ? nullptr : &exchanges.front();
}

// Each byte of `part` needs its own match, in order: {5, 9} is found in {5, 7, 9}, but {9, 5} is
// not, nor is {5, 5} in {5, 7}. An empty `part` is found in anything.
bool IsSubsequence(const std::vector<std::uint8_t>& part, const std::vector<std::uint8_t>& whole) {
  auto next = whole.begin();
  for (const std::uint8_t byte : part) {
    next = std::find(next, whole.end(), byte);
    if (next == whole.end()) {
      return false;
    }
    // Steps past the match so that the same byte cannot serve twice.
    ++next;
  }
  return true;
}

void CheckMirrorUnchanged(const FuzzWorld& world, const Mirror& before) {
  ORVEXA_FUZZ_CHECK(world.state.RegMirror == before, "RegMirror is left alone");
}

// The poll cycle's link step, with the box plugged back in if it was
// unplugged: probe the link and reconnect when it is lost.
void Reconnect(FuzzWorld& world, const Mirror& before) {
  // The box is plugged in before the probe, so the listing and the connection that may follow have
  // a device to find.
  world.box.Plug();
  if (!world.link.LinkAlive()) {
    world.link.ListDevices(false);
    world.link.ConnectInterface();
  }
  CheckMirrorUnchanged(world, before);
}

// Only sets the fault and sends nothing; a later operation that awaits a reply runs into it.
void UnplugDuringNextReply(FuzzWorld& world, const Mirror& before) {
  world.box.Faults().unplugDuringNextReply = true;
  CheckMirrorUnchanged(world, before);
}

// A failed read must leave RegMirror untouched. A successful one needs a reply of exactly the
// right length, unlike a read of all registers, which accepts surplus bytes.
void ReadOutputs(FuzzWorld& world, const Mirror& before) {
  const bool read = world.link.ReadOutputs(world.state.ChipAddress);
  const Exchange* exchange = OnlyExchange(world);
  if (!read) {
    CheckMirrorUnchanged(world, before);
    return;
  }
  ORVEXA_FUZZ_CHECK(exchange != nullptr && exchange->waiting.size() == protocol::kOutputBytes,
                    "outputs are taken from exactly eight bytes");
  // Starting from `before` makes the comparison cover the other registers too: they must keep
  // their values.
  Mirror expected = before;
  for (std::size_t i = 0; i < static_cast<std::size_t>(protocol::kOutputRegisterCount); ++i) {
    expected[static_cast<std::size_t>(protocol::kFirstOutputRegister) + i] =
        protocol::ReplyWord(exchange->waiting, i);
  }
  ORVEXA_FUZZ_CHECK(world.state.RegMirror == expected, "the outputs are the reply's words");
}

void ReadAllRegisters(FuzzWorld& world, const Mirror& before) {
  const bool read = world.link.ReadAllRegisters(world.state.ChipAddress);
  const Exchange* exchange = OnlyExchange(world);
  // Stays equal to `before` unless a whole reply came, so a short reply never supplies part of the
  // expected values.
  Mirror replied = before;
  const bool whole =
      exchange != nullptr && exchange->waiting.size() >= protocol::kAllRegistersBytes;
  if (whole) {
    for (std::size_t i = 0; i < replied.size(); ++i) {
      replied[i] = protocol::ReplyWord(exchange->waiting, i);
    }
  }
  if (read) {
    ORVEXA_FUZZ_CHECK(whole && world.state.RegMirror == replied,
                      "all registers are the reply's first 112 bytes");
  } else {
    // A failure may still have stored a whole reply, but a mixture of old and new registers is not
    // allowed.
    ORVEXA_FUZZ_CHECK(
        world.state.RegMirror == before || (whole && world.state.RegMirror == replied),
        "a failed read of all registers leaves RegMirror or fills it whole");
  }
}

void ScanBus(FuzzWorld& world, const Mirror& before) {
  const bool found = world.link.ScanBus();
  const Exchange* exchange = OnlyExchange(world);
  const std::vector<std::uint8_t>& addresses = world.state.FoundAddresses;
  if (exchange != nullptr) {
    // The addresses are some of the bytes below 128 that came, in order.
    std::vector<std::uint8_t> reported;
    // Waiting bytes 5, 9 and 0x80 give the reported addresses 5 and 9; the byte left out is the
    // end byte.
    std::copy_if(exchange->waiting.begin(), exchange->waiting.end(), std::back_inserter(reported),
                 [](std::uint8_t byte) { return byte < 0x80; });
    ORVEXA_FUZZ_CHECK(IsSubsequence(addresses, reported),
                      "the scan reports only addresses that came");
    // Fewer reported bytes than waiting ones means that at least one byte was 0x80 or above.
    const bool endCame = reported.size() < exchange->waiting.size();
    ORVEXA_FUZZ_CHECK(!found || endCame, "a scan succeeds only on its end byte");
    // The checks before this one would let a link that never finds anything pass. This exact reply
    // from a plugged box must therefore count as a success.
    const std::vector<std::uint8_t> oneChip{FuzzWorld::kChipAddress, 0x80};
    if (world.box.Plugged() && exchange->waiting == oneChip) {
      ORVEXA_FUZZ_CHECK(found && addresses.size() == 1, "one chip and the end byte: a chip found");
    }
  } else {
    ORVEXA_FUZZ_CHECK(addresses.empty(), "no scan reply, no addresses");
  }
  ORVEXA_FUZZ_CHECK(!found || !addresses.empty(), "a successful scan found a chip");
  // Later operations then address the chip that was found, even when a replaced reply named
  // another address. With none or several found, the address stays as it was.
  if (addresses.size() == 1) {
    world.state.ChipAddress = addresses.front();
  }
  CheckMirrorUnchanged(world, before);
}

// Success and failure have different limits: a value may come from the first two bytes of a longer
// reply, but a reply of exactly two bytes may not be turned down without another reason.
void ReadRegister(FuzzWorld& world, const Mirror& before) {
  const auto reg = static_cast<std::uint8_t>(world.input.Next() % kRegisterChoices);
  const std::optional<std::uint16_t> value = world.link.ReadRegister(world.state.ChipAddress, reg);
  const Exchange* exchange = OnlyExchange(world);
  if (!value) {
    CheckMirrorUnchanged(world, before);
    // The accepted reasons for no value are a register past the mirror, no command sent, an
    // unplugged box, or a reply of another length.
    ORVEXA_FUZZ_CHECK(reg >= link::kRegisterCount || exchange == nullptr || !world.box.Plugged() ||
                          exchange->waiting.size() != 2,
                      "a reply of two bytes is a register's value");
    return;
  }
  ORVEXA_FUZZ_CHECK(exchange != nullptr && exchange->waiting.size() >= 2 &&
                        *value == protocol::ReplyWord(exchange->waiting, 0),
                    "the value is the first two bytes that waited");
  Mirror expected = before;
  expected[reg] = *value;
  ORVEXA_FUZZ_CHECK(world.state.RegMirror == expected, "the value lands in its register alone");
}

// Checked in one direction only: success needs a single non-zero byte, while a failure is not
// questioned.
void WriteRegister(FuzzWorld& world, const Mirror& before) {
  const auto reg = static_cast<std::uint8_t>(world.input.Next() % kRegisterChoices);
  const std::uint16_t value = world.input.NextWord();
  const bool acknowledged = world.link.WriteRegister(world.state.ChipAddress, reg, value);
  const Exchange* exchange = OnlyExchange(world);
  if (acknowledged) {
    ORVEXA_FUZZ_CHECK(
        exchange != nullptr && exchange->waiting.size() == 1 && exchange->waiting[0] != 0,
        "an acknowledgement is one non-zero byte");
  }
  // Holds after an acknowledged write as well: the link does not copy the written value into
  // RegMirror.
  CheckMirrorUnchanged(world, before);
}

// `on` is what the link concluded, and it is held against the last exchange. With nothing sent
// there is no answer to compare it with.
void CheckSupplyAnswer(const FuzzWorld& world, bool on) {
  const std::vector<Exchange>& exchanges = world.driver.Exchanges();
  if (exchanges.empty()) {
    return;
  }
  // The last exchange is taken because switching the supply sends its own command before the
  // query.
  const Exchange& query = exchanges.back();
  const bool queried = query.request == protocol::QuerySupplyRequest();
  if (on) {
    // Being on needs a non-zero first byte, whatever follows it. Being off is disputed only by a
    // single non-zero byte from a plugged box; an empty or longer answer may be read as off.
    ORVEXA_FUZZ_CHECK(queried && !query.waiting.empty() && query.waiting[0] != 0,
                      "the supply is on only when the box's answer says so");
  } else if (queried && world.box.Plugged() && query.waiting.size() == 1) {
    ORVEXA_FUZZ_CHECK(query.waiting[0] == 0,
                      "an answer of one non-zero byte says the supply is on");
  }
}

void QueryPower(FuzzWorld& world, const Mirror& before) {
  CheckSupplyAnswer(world, world.link.QueryPower());
  CheckMirrorUnchanged(world, before);
}

// PowerOn or PowerOff: without a box ChipPowered keeps its value; with one
// it follows the query that ends the operation.
void SwitchSupply(FuzzWorld& world, const Mirror& before, bool on) {
  // Both values are taken before the call, since the operation may change them.
  const bool poweredBefore = world.state.ChipPowered;
  const bool boxOpen = world.state.FTHandle != 0;
  if (on) {
    world.link.PowerOn();
  } else {
    world.link.PowerOff();
  }
  if (!boxOpen) {
    ORVEXA_FUZZ_CHECK(world.state.ChipPowered == poweredBefore,
                      "without a box ChipPowered keeps its value");
  }
  CheckSupplyAnswer(world, world.state.ChipPowered);
  CheckMirrorUnchanged(world, before);
}

// Gives the switch the two-parameter form that the operation table calls.
void PowerOn(FuzzWorld& world, const Mirror& before) {
  SwitchSupply(world, before, true);
}

void PowerOff(FuzzWorld& world, const Mirror& before) {
  SwitchSupply(world, before, false);
}

void SetInterfaceParameters(FuzzWorld& world, const Mirror& before) {
  const auto p = static_cast<std::uint8_t>(world.input.Next() % kParameterChoices);
  const auto q = static_cast<std::uint8_t>(world.input.Next() % kParameterChoices);
  const bool echoed = world.link.SetInterfaceParameters(p, q);
  const Exchange* exchange = OnlyExchange(world);
  // With 18 choices, p and q run from 0 to 17, so 16 and 17 test the refusal.
  if (p > 15 || q > 15) {
    ORVEXA_FUZZ_CHECK(!echoed && exchange == nullptr, "bad parameters are not sent");
  }
  if (echoed) {
    // p fills the upper half of the byte and q the lower: 3 and 10 give 58. The largest pair, 15
    // and 15, gives 255 and still fits.
    ORVEXA_FUZZ_CHECK(
        exchange != nullptr && exchange->waiting.size() == 1 && exchange->waiting[0] == p * 16 + q,
        "the echo is the one byte sent");
  }
  CheckMirrorUnchanged(world, before);
}

}  // namespace

// The operations are local to this file and are reached through this table alone, so a new one
// needs an entry. The returned reference stays valid for the whole run.
const std::vector<Operation>& LinkOperations() {
  static const std::vector<Operation> operations{
      {"Reconnect", Reconnect},
      {"UnplugDuringNextReply", UnplugDuringNextReply},
      {"ReadOutputs", ReadOutputs},
      {"ReadAllRegisters", ReadAllRegisters},
      {"ScanBus", ScanBus},
      {"ReadRegister", ReadRegister},
      {"WriteRegister", WriteRegister},
      {"QueryPower", QueryPower},
      {"PowerOn", PowerOn},
      {"PowerOff", PowerOff},
      {"SetInterfaceParameters", SetInterfaceParameters},
  };
  return operations;
}

}  // namespace orvexa::fuzz
