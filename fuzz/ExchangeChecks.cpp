#include "ExchangeChecks.h"

#include <algorithm>

#include "FuzzCheck.h"

namespace orvexa::fuzz {

namespace {

// Polling ends one tick after a window has passed.
constexpr std::uint32_t kPollStepMs = 1;
constexpr std::uint32_t kShortWindowMs = 20 + kPollStepMs;
constexpr std::uint32_t kReadAllWindowMs = 4000 + kPollStepMs;
constexpr std::uint32_t kScanWindowMs = 1000 + kPollStepMs;
constexpr std::uint32_t kWriteWindowMs = 2000 + kPollStepMs;
constexpr std::uint32_t kEepromPauseMs = 20;
constexpr std::uint8_t kFirstRamRegister = 32;
constexpr std::size_t kFirstOutput = 32;
constexpr std::size_t kOutputBytes = 8;
constexpr std::size_t kAllBytes = 2 * kRegisterCount;

// Registers 0 to 7 are the stored copies of registers 48 to 55.
std::optional<std::size_t> Counterpart(std::size_t reg) {
  if (reg < 8) {
    return reg + 48;
  }
  if (reg >= 48 && reg < 56) {
    return reg - 48;
  }
  return std::nullopt;
}

bool IsRegisterRead(const std::vector<std::uint8_t>& request) {
  return request.size() == 3 && request[0] == 'Y' && (request[1] & 1) != 0;
}

}  // namespace

std::uint16_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t index) {
  return static_cast<std::uint16_t>(bytes[2 * index] << 8 | bytes[2 * index + 1]);
}

std::uint32_t WindowMs(const std::vector<std::uint8_t>& request, std::uint32_t readTimeoutMs) {
  ORVEXA_FUZZ_CHECK(!request.empty(), "a command has bytes");
  switch (request[0]) {
    case 'V':
      ORVEXA_FUZZ_CHECK(request.size() == 2 && (request[1] & 1) == 0, "'V' is well formed");
      return kShortWindowMs;
    case 'W':
      ORVEXA_FUZZ_CHECK(request.size() == 2 && (request[1] & 1) == 0, "'W' is well formed");
      return kReadAllWindowMs;
    case 'X':
      ORVEXA_FUZZ_CHECK(request.size() == 1, "'X' is well formed");
      return kScanWindowMs;
    case 'Y':
      if (IsRegisterRead(request)) {
        ORVEXA_FUZZ_CHECK(request[2] < kRegisterCount, "reads land in RegMirror");
        return readTimeoutMs;
      }
      ORVEXA_FUZZ_CHECK(request.size() == 5 && (request[1] & 1) == 0, "'Y' write is well formed");
      return (request[2] < kFirstRamRegister ? kEepromPauseMs : 0) + kWriteWindowMs;
    case 'Z':
      ORVEXA_FUZZ_CHECK(request.size() == 3, "'Z' is well formed");
      if (request[1] == 2 || request[1] == 4) {
        return kShortWindowMs;
      }
      // The supply switch has no reply: its query follows at once.
      ORVEXA_FUZZ_CHECK(request[1] == 3 && (request[2] == 0 || request[2] == 255),
                        "'Z' 3 switches the supply on or off");
      return 0;
    default:
      ORVEXA_FUZZ_CHECK(false, "the link sends only the box's commands");
      return 0;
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
    const std::uint32_t next = i + 1 < exchanges.size() ? exchanges[i + 1].tick : end;
    ORVEXA_FUZZ_CHECK(next - exchanges[i].tick <= WindowMs(exchanges[i].request, readTimeoutMs),
                      "a command's exchange ends within its window");
  }
}

std::vector<RegisterValue> DeliveredValues(const Exchange& exchange) {
  const std::vector<std::uint8_t>& request = exchange.request;
  const std::vector<std::uint8_t>& waiting = exchange.waiting;
  std::vector<RegisterValue> values;
  if (IsRegisterRead(request) && waiting.size() >= 2) {
    values.push_back({request[2], WordAt(waiting, 0)});
  } else if (request.size() == 2 && request[0] == 'V' && waiting.size() >= kOutputBytes) {
    for (std::size_t i = 0; i < 4; ++i) {
      values.push_back({kFirstOutput + i, WordAt(waiting, i)});
    }
  } else if (request.size() == 2 && request[0] == 'W' && waiting.size() >= kAllBytes) {
    for (std::size_t i = 0; i < kRegisterCount; ++i) {
      values.push_back({i, WordAt(waiting, i)});
    }
  }
  return values;
}

std::optional<RegisterValue> WrittenValue(const Exchange& exchange) {
  const std::vector<std::uint8_t>& request = exchange.request;
  if (request.size() == 5 && request[0] == 'Y' && (request[1] & 1) == 0) {
    return RegisterValue{request[2], static_cast<std::uint16_t>(request[3] << 8 | request[4])};
  }
  return std::nullopt;
}

void CheckMirrorChanges(const Mirror& before, const Mirror& after,
                        const std::vector<Exchange>& exchanges) {
  for (std::size_t reg = 0; reg < kRegisterCount; ++reg) {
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

void CheckWrittenValuesKnown(const Mirror& before, const std::vector<Exchange>& exchanges,
                             std::uint16_t ownBits, bool mirrorCounts) {
  std::vector<RegisterValue> known;
  if (mirrorCounts) {
    for (std::size_t reg = 0; reg < kRegisterCount; ++reg) {
      known.push_back({reg, before[reg]});
    }
  }
  const auto keep = static_cast<std::uint16_t>(~ownBits);
  for (const Exchange& exchange : exchanges) {
    if (const std::optional<RegisterValue> written = WrittenValue(exchange)) {
      const bool fromKnown = std::any_of(known.begin(), known.end(), [&](const RegisterValue& k) {
        return (k.reg == written->reg || Counterpart(k.reg) == written->reg) &&
               (k.value & keep) == (written->value & keep);
      });
      ORVEXA_FUZZ_CHECK(fromKnown, "no register is written with a value that did not arrive");
    }
    const std::vector<RegisterValue> delivered = DeliveredValues(exchange);
    known.insert(known.end(), delivered.begin(), delivered.end());
  }
}

}  // namespace orvexa::fuzz
