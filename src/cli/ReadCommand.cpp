// Readouts of the chip's outputs, paced on the clock the link runs on.
#include <algorithm>
#include <cstdio>

#include "chip/Readout.h"
#include "chip/ReadoutRecord.h"
#include "cli/Commands.h"
#include "cli/ElapsedTime.h"
#include "cli/JsonLine.h"
#include "platform/IsoTime.h"

namespace orvexa::cli {

namespace {

constexpr std::uint32_t kMaxCount = 100'000'000;
constexpr std::uint32_t kMaxIntervalMs = 3'600'000;
constexpr std::uint32_t kDefaultIntervalMs = 100;
// A long interval is slept in steps, so Ctrl-C ends the run soon.
constexpr std::uint32_t kSleepStepMs = 50;

std::string TextRow(const chip::ReadoutRecord& record, std::uint64_t timeMs,
                    const link::SharedState& state) {
  char time[32];
  std::snprintf(time, sizeof time, "%8llu ms", static_cast<unsigned long long>(timeMs));
  if (!record.valid) {
    return std::string(time) + "  " + std::string(chip::kNoReplyStatus);
  }
  const chip::Readout readout = chip::DecodeReadout(state);
  std::string speed = readout.speedText;
  const std::size_t lineEnd = speed.find("\r\n");
  if (lineEnd != std::string::npos) {
    speed.replace(lineEnd, 2, " ");
  }
  return std::string(time) + "  " + readout.numberText + "  " + readout.degreesText + "  abs " +
         readout.absoluteText + "  " + std::string(readout.magnet.text) + "  " + speed + "  AGC " +
         readout.agcText;
}

// The record's CSV row or JSON object with time_ms counted in 64 bits (the
// record's own 32 bits wrap after 49.7 days) and the wall-clock time added,
// as the Chart window's recording has it.
std::string CsvRow(const chip::ReadoutRecord& record, std::uint64_t timeMs,
                   const std::string& wallTime) {
  const std::string row = chip::ReadoutCsvRow(record);
  return std::to_string(timeMs) + row.substr(row.find(',')) + ',' + wallTime;
}

std::string JsonRow(const chip::ReadoutRecord& record, std::uint64_t timeMs,
                    const std::string& wallTime) {
  // {"time_ms": 0, ..., "agc_percent": 56.3}
  const std::string object = OneLineJson(chip::ReadoutJsonObject(record));
  const std::size_t afterTime = object.find(',');
  return "{\"time_ms\": " + std::to_string(timeMs) +
         object.substr(afterTime, object.size() - 1 - afterTime) + ", \"wall_time\": \"" +
         wallTime + "\"}";
}

}  // namespace

int ReadCommand(CommandContext& context) {
  const Invocation& args = context.Args();
  if (args.words.size() != 1) {
    return context.Usage("read takes no operands");
  }
  std::uint32_t count = 1;
  std::uint32_t intervalMs = kDefaultIntervalMs;
  if (const auto text = args.Option("count")) {
    const auto value = ParseDecimal(*text, kMaxCount);
    if (!value) {
      return context.Usage("--count: '" + *text + "' is no count (0 reads until Ctrl-C)");
    }
    count = *value;
  }
  if (const auto text = args.Option("interval")) {
    const auto value = ParseDecimal(*text, kMaxIntervalMs);
    if (!value) {
      return context.Usage("--interval: '" + *text + "' is no time in milliseconds");
    }
    intervalMs = *value;
  }

  int exitCode = kExitSuccess;
  std::unique_ptr<Session> session = context.OpenChip(exitCode);
  if (!session) {
    return exitCode;
  }
  link::SharedState& state = session->State();
  platform::Clock& clock = context.Environment().clock;
  const auto& epochMsNow = context.Environment().epochMsNow;
  std::ostream& out = context.Out();
  if (context.Format() == OutputFormat::Csv) {
    out << chip::ReadoutCsvHeader() << ",wall_time\n";
  }
  std::uint32_t failed = 0;
  std::uint32_t n = 0;
  ElapsedTime elapsed(clock);
  for (; (count == 0 || n < count) && !context.Interrupted(); ++n) {
    // Each readout is due at its own time since the start, so the time a
    // readout takes does not add up over the run.
    const std::uint64_t due = std::uint64_t{n} * intervalMs;
    for (std::uint64_t now = elapsed.Ms(); now < due && !context.Interrupted();
         now = elapsed.Ms()) {
      clock.Sleep(static_cast<std::uint32_t>(std::min<std::uint64_t>(due - now, kSleepStepMs)));
    }
    if (context.Interrupted()) {
      break;
    }
    // Both times of the readout are those of its request.
    const std::uint64_t timeMs = elapsed.Ms();
    const std::string wallTime =
        context.Format() == OutputFormat::Text ? "" : platform::IsoUtcText(epochMsNow());
    const bool read = session->Link().ReadOutputs(state.ChipAddress);
    failed += read ? 0 : 1;
    const chip::ReadoutRecord record =
        read ? chip::RecordReadout(state, 0) : chip::FailedReadout(0);
    switch (context.Format()) {
      case OutputFormat::Text:
        out << TextRow(record, timeMs, state) << '\n';
        break;
      case OutputFormat::Csv:
        out << CsvRow(record, timeMs, wallTime) << '\n';
        break;
      case OutputFormat::Json:
        out << JsonRow(record, timeMs, wallTime) << '\n';
        break;
    }
    // A row that cannot be written ends the run at once.
    if (!context.OutputWritten()) {
      if (!context.Interrupted()) {
        return kExitFailed;
      }
      break;
    }
  }
  const std::string noReply =
      failed == 0 ? "" : " (" + std::to_string(failed) + " of them got no reply)";
  if (context.Interrupted()) {
    return context.Interruption(" after " + std::to_string(n) + " readouts" +
                                (count == 0 ? "" : " of " + std::to_string(count)) + noReply);
  }
  if (failed != 0) {
    return context.Fail(kExitFailed, std::to_string(failed) + " of " + std::to_string(n) +
                                         " readouts got no reply");
  }
  return kExitSuccess;
}

}  // namespace orvexa::cli
