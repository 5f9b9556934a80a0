/*
 * Judges a finished operation from its recorded exchanges: the requests sent, the bytes that
 * waited after them and the ticks at which they went out. Requests are decoded to find the
 * register values that a reply delivered or a write carried, and those values are then used to
 * account for changes in RegMirror and for what was written. Timing is checked separately, against
 * the window each command allows. The exchanges must be in the order they were sent, and nothing
 * is kept from one call to the next. A failed check ends the run.
 */
#include "ExchangeChecks.h"

#include <algorithm>

#include "FuzzCheck.h"
#include "protocol/BoxProtocol.h"

namespace orvexa::fuzz {

namespace {

// Polling ends one tick after a window has passed.
constexpr std::uint32_t kPollStepMs = 1;

// Registers 0 to 7 are the stored copies of registers 48 to 55.
std::optional<std::size_t> Counterpart(std::size_t reg) {
  // Register 3 gives 51 and 51 gives 3, while registers 8 to 47 and those from 56 on have no
  // counterpart. The empty result equals no register number, so callers can compare it directly.
  if (reg < 8) {
    return reg + 48;
  }
  if (reg >= 48 && reg < 56) {
    return reg - 48;
  }
  return std::nullopt;
}

// A request that cannot be decoded counts as no command at all, instead of ending the run as it
// does in WindowMs.
bool Is(const std::vector<std::uint8_t>& request, protocol::Command command) {
  const std::optional<protocol::Request> decoded = protocol::DecodeRequest(request);
  return decoded && decoded->command == command;
}

}  // namespace

std::uint32_t WindowMs(const std::vector<std::uint8_t>& request, std::uint32_t readTimeoutMs) {
  const std::optional<protocol::Request> decoded = protocol::DecodeRequest(request);
  ORVEXA_FUZZ_CHECK(decoded.has_value(), "the link sends only well-formed commands of the box");
  switch (decoded->command) {
    case protocol::Command::ReadRegister:
      ORVEXA_FUZZ_CHECK(decoded->reg < link::kRegisterCount, "reads land in RegMirror");
      return readTimeoutMs;
    case protocol::Command::SwitchSupply:
      // The supply switch has no reply: its query follows at once.
      return 0;
    case protocol::Command::WriteRegister:
      // Only registers below the first RAM register add the EEPROM pause; a write to RAM has just
      // the write window and the poll step.
      return (decoded->reg < protocol::kFirstRamRegister ? protocol::kEepromWritePauseMs : 0) +
             protocol::kWriteWindowMs + kPollStepMs;
    default:
      // The window is dereferenced without a test, so every command that reaches this branch must
      // have one.
      return *protocol::ReplyWindowMs(decoded->command) + kPollStepMs;
  }
}

void CheckWindows(const std::vector<Exchange>& exchanges, std::uint32_t start, std::uint32_t end,
                  std::uint32_t readTimeoutMs) {
  if (exchanges.empty()) {
    ORVEXA_FUZZ_CHECK(end == start, "an operation without a command takes no time");
    return;
  }
  ORVEXA_FUZZ_CHECK(exchanges.front().tick == start, "the first command goes out at once");
  for (std::size_t i = 0; i < exchanges.size(); ++i) {
    // The last command is measured to the end of the operation. With commands at ticks 100 and 130
    // and an end at 145, the spans are 30 and 15.
    const std::uint32_t next = i + 1 < exchanges.size() ? exchanges[i + 1].tick : end;
    ORVEXA_FUZZ_CHECK(next - exchanges[i].tick <= WindowMs(exchanges[i].request, readTimeoutMs),
                      "a command's exchange ends within its window");
  }
}

// A reply shorter than its command calls for delivers nothing, even if some of its words are
// complete. Bytes beyond the needed length are ignored.
std::vector<RegisterValue> DeliveredValues(const Exchange& exchange) {
  const std::vector<std::uint8_t>& request = exchange.request;
  const std::vector<std::uint8_t>& waiting = exchange.waiting;
  std::vector<RegisterValue> values;
  if (Is(request, protocol::Command::ReadRegister) && waiting.size() >= protocol::kRegisterBytes) {
    values.push_back({request[2], protocol::ReplyWord(waiting, 0)});
  } else if (Is(request, protocol::Command::ReadOutputs) &&
             waiting.size() >= protocol::kOutputBytes) {
    for (std::size_t i = 0; i < protocol::kOutputRegisterCount; ++i) {
      values.push_back({protocol::kFirstOutputRegister + i, protocol::ReplyWord(waiting, i)});
    }
  } else if (Is(request, protocol::Command::ReadAll) &&
             waiting.size() >= protocol::kAllRegistersBytes) {
    for (std::size_t i = 0; i < link::kRegisterCount; ++i) {
      values.push_back({i, protocol::ReplyWord(waiting, i)});
    }
  }
  return values;
}

// Tells what was sent, whether or not the box acknowledged it.
std::optional<RegisterValue> WrittenValue(const Exchange& exchange) {
  const std::optional<protocol::Request> decoded = protocol::DecodeRequest(exchange.request);
  if (decoded && decoded->command == protocol::Command::WriteRegister) {
    return RegisterValue{decoded->reg, decoded->value};
  }
  return std::nullopt;
}

// Any exchange of the operation may account for a change, whatever its position, but only with a
// value for that same register. A register that ends with its old value needs no explanation.
void CheckMirrorChanges(const Mirror& before, const Mirror& after,
                        const std::vector<Exchange>& exchanges) {
  for (std::size_t reg = 0; reg < link::kRegisterCount; ++reg) {
    if (after[reg] == before[reg]) {
      continue;
    }
    bool accounted = false;
    for (const Exchange& exchange : exchanges) {
      for (const RegisterValue& delivered : DeliveredValues(exchange)) {
        accounted |= delivered.reg == reg && delivered.value == after[reg];
      }
      const std::optional<RegisterValue> written = WrittenValue(exchange);
      accounted |= written && written->reg == reg && written->value == after[reg];
    }
    ORVEXA_FUZZ_CHECK(accounted, "RegMirror holds only values that arrived whole or were written");
  }
}

// Builds up the known values while walking through the exchanges. Any earlier value for the
// register will do, not just the latest.
void CheckWrittenValuesKnown(const Mirror& before, const std::vector<Exchange>& exchanges,
                             std::uint16_t ownBits, bool mirrorCounts) {
  std::vector<RegisterValue> known;
  if (mirrorCounts) {
    for (std::size_t reg = 0; reg < link::kRegisterCount; ++reg) {
      known.push_back({reg, before[reg]});
    }
  }
  // With `ownBits` 0x007F this is 0xFF80, so a known 0x1205 permits writing 0x1233: both leave
  // 0x1200. The cast drops the upper bits that `~` sets after promotion to int.
  const auto keep = static_cast<std::uint16_t>(~ownBits);
  for (const Exchange& exchange : exchanges) {
    if (const std::optional<RegisterValue> written = WrittenValue(exchange)) {
      const bool fromKnown = std::any_of(known.begin(), known.end(), [&](const RegisterValue& k) {
        return (k.reg == written->reg || Counterpart(k.reg) == written->reg) &&
               (k.value & keep) == (written->value & keep);
      });
      ORVEXA_FUZZ_CHECK(fromKnown, "no register is written with a value that did not arrive");
    }
    // Added after the test above, so that a write can rest only on replies to earlier commands.
    const std::vector<RegisterValue> delivered = DeliveredValues(exchange);
    known.insert(known.end(), delivered.begin(), delivered.end());
  }
}

}  // namespace orvexa::fuzz
