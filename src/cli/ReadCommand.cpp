// Readouts of the chip's outputs, paced on the clock the link runs on.
#include <algorithm>
#include <cstdio>

#include "chip/Readout.h"
#include "chip/ReadoutRecord.h"
#include "cli/Commands.h"

namespace orvexa::cli {

namespace {

constexpr std::uint32_t kMaxCount = 100'000'000;
constexpr std::uint32_t kMaxIntervalMs = 3'600'000;
constexpr std::uint32_t kDefaultIntervalMs = 100;
// A long interval is slept in steps, so Ctrl-C ends the run soon.
constexpr std::uint32_t kSleepStepMs = 50;

std::string TextRow(const chip::ReadoutRecord& record, const link::SharedState& state) {
  char time[24];
  std::snprintf(time, sizeof time, "%8u ms", record.timeMs);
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
  std::ostream& out = context.Out();
  if (context.Format() == OutputFormat::Csv) {
    out << chip::ReadoutCsvHeader() << '\n';
  }
  bool anyFailed = false;
  const std::uint32_t start = clock.TickCount();
  for (std::uint32_t n = 0; (count == 0 || n < count) && !context.StopRequested(); ++n) {
    // Each readout is due at its own time since the start, so the time a
    // readout takes does not add up over the run.
    const std::uint64_t due = std::uint64_t{n} * intervalMs;
    for (std::uint32_t now = clock.TickCount() - start; now < due && !context.StopRequested();
         now = clock.TickCount() - start) {
      clock.Sleep(static_cast<std::uint32_t>(std::min<std::uint64_t>(due - now, kSleepStepMs)));
    }
    if (context.StopRequested()) {
      break;
    }
    const std::uint32_t timeMs = clock.TickCount() - start;
    const bool read = session->Link().ReadOutputs(state.ChipAddress);
    anyFailed = anyFailed || !read;
    const chip::ReadoutRecord record =
        read ? chip::RecordReadout(state, timeMs) : chip::FailedReadout(timeMs);
    switch (context.Format()) {
      case OutputFormat::Text:
        out << TextRow(record, state) << '\n';
        break;
      case OutputFormat::Csv:
        out << chip::ReadoutCsvRow(record) << '\n';
        break;
      case OutputFormat::Json:
        out << chip::ReadoutJsonObject(record) << '\n';
        break;
    }
    out.flush();
  }
  if (anyFailed) {
    return context.Fail(kExitFailed, "a readout got no reply");
  }
  return kExitSuccess;
}

}  // namespace orvexa::cli
