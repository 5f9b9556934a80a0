// The first check of a new box: the output read and the supply query, over
// and over, each exchange timed and judged on its own.
#include <cmath>
#include <cstdio>

#include "analysis/JsonWriter.h"
#include "cli/Commands.h"
#include "cli/ProbeStatistics.h"
#include "ftdi/FtStatus.h"
#include "protocol/BoxProtocol.h"

namespace orvexa::cli {

namespace {

constexpr std::uint32_t kDefaultSeconds = 10;
constexpr std::uint32_t kMaxSeconds = 86'400;
// Both commands' replies are due within the box's short window.
constexpr double kWindowMs = protocol::kShortWindowMs;
// A reply later than this counts as missing.
constexpr std::uint32_t kGiveUpMs = 500;
// After the whole reply, a little longer for bytes that should not come.
constexpr std::uint32_t kTrailingMs = 2;

struct ProbedCommand {
  std::vector<std::uint8_t> request;
  std::uint32_t replyBytes;
  ProbeStatistics statistics;
};

class Prober {
 public:
  Prober(ftdi::FtDriver& driver, FT_HANDLE handle, platform::Clock& clock)
      : driver_(driver), handle_(handle), clock_(clock) {}

  void Exchange(ProbedCommand& command) {
    driver_.Purge(handle_, FT_PURGE_RX | FT_PURGE_TX);
    const std::int64_t start = clock_.HighResCounter();
    std::uint32_t written = 0;
    const auto size = static_cast<std::uint32_t>(command.request.size());
    if (driver_.Write(handle_, command.request.data(), size, &written) != FT_OK ||
        written != size) {
      command.statistics.Add(ExchangeOutcome::Missing, 0.0);
      return;
    }
    std::uint32_t queued = 0;
    double replyMs = 0.0;
    for (;;) {
      replyMs = SinceMs(start);
      if (driver_.GetQueueStatus(handle_, &queued) != FT_OK || queued >= command.replyBytes ||
          replyMs >= kGiveUpMs) {
        break;
      }
      const auto left = static_cast<std::uint32_t>(kGiveUpMs - replyMs) + 1;
      driver_.WaitForQueue(handle_, command.replyBytes, left, &queued);
    }
    if (queued >= command.replyBytes) {
      clock_.Sleep(kTrailingMs);
      driver_.GetQueueStatus(handle_, &queued);
    }
    ExchangeOutcome outcome = ExchangeOutcome::Missing;
    if (queued == command.replyBytes) {
      outcome = replyMs <= kWindowMs ? ExchangeOutcome::InWindow : ExchangeOutcome::Late;
    } else if (queued != 0) {
      outcome = ExchangeOutcome::WrongLength;
    }
    command.statistics.Add(outcome, replyMs);
    driver_.Purge(handle_, FT_PURGE_RX);
  }

 private:
  double SinceMs(std::int64_t start) {
    return static_cast<double>(clock_.HighResCounter() - start) * 1000.0 /
           static_cast<double>(clock_.HighResFrequency());
  }

  ftdi::FtDriver& driver_;
  FT_HANDLE handle_;
  platform::Clock& clock_;
};

std::string Milliseconds(std::optional<double> value) {
  if (!value) {
    return "-";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", *value);
  return text;
}

void PrintStatistics(CommandContext& context, const std::vector<ProbedCommand>& commands) {
  std::ostream& out = context.Out();
  const double percents[] = {50.0, 90.0, 99.0, 100.0};
  switch (context.Format()) {
    case OutputFormat::Text: {
      char line[160];
      std::snprintf(line, sizeof line, "%-13s %9s %9s %6s %8s %12s %9s %8s %8s %8s\n", "command",
                    "exchanges", "in window", "late", "missing", "wrong length", "median ms",
                    "p90 ms", "p99 ms", "max ms");
      out << line;
      for (const ProbedCommand& command : commands) {
        const ProbeStatistics& s = command.statistics;
        std::snprintf(line, sizeof line, "%-13s %9d %9d %6d %8d %12d %9s %8s %8s %8s\n",
                      s.Command().c_str(), s.Exchanges(), s.Count(ExchangeOutcome::InWindow),
                      s.Count(ExchangeOutcome::Late), s.Count(ExchangeOutcome::Missing),
                      s.Count(ExchangeOutcome::WrongLength),
                      Milliseconds(s.PercentileMs(percents[0])).c_str(),
                      Milliseconds(s.PercentileMs(percents[1])).c_str(),
                      Milliseconds(s.PercentileMs(percents[2])).c_str(),
                      Milliseconds(s.PercentileMs(percents[3])).c_str());
        out << line;
      }
      break;
    }
    case OutputFormat::Csv:
      out << "command,exchanges,in_window,late,missing,wrong_length,median_ms,p90_ms,p99_ms,"
             "max_ms\n";
      for (const ProbedCommand& command : commands) {
        const ProbeStatistics& s = command.statistics;
        out << s.Command() << ',' << s.Exchanges() << ',' << s.Count(ExchangeOutcome::InWindow)
            << ',' << s.Count(ExchangeOutcome::Late) << ',' << s.Count(ExchangeOutcome::Missing)
            << ',' << s.Count(ExchangeOutcome::WrongLength);
        for (const double percent : percents) {
          const std::optional<double> value = s.PercentileMs(percent);
          out << ',' << (value ? Milliseconds(value) : "");
        }
        out << '\n';
      }
      break;
    case OutputFormat::Json:
      for (const ProbedCommand& command : commands) {
        const ProbeStatistics& s = command.statistics;
        analysis::JsonWriter json;
        json.BeginObject(analysis::JsonWriter::Layout::Inline)
            .Field("command", s.Command())
            .Field("exchanges", s.Exchanges())
            .Field("in_window", s.Count(ExchangeOutcome::InWindow))
            .Field("late", s.Count(ExchangeOutcome::Late))
            .Field("missing", s.Count(ExchangeOutcome::Missing))
            .Field("wrong_length", s.Count(ExchangeOutcome::WrongLength));
        const char* names[] = {"median_ms", "p90_ms", "p99_ms", "max_ms"};
        for (std::size_t i = 0; i < 4; ++i) {
          // A missing figure is written null.
          json.Field(names[i], s.PercentileMs(percents[i]).value_or(std::nan("")));
        }
        json.EndObject();
        out << json.Text();
      }
      break;
  }
}

}  // namespace

int ProbeCommand(CommandContext& context) {
  const Invocation& args = context.Args();
  if (args.words.size() != 1) {
    return context.Usage("probe takes no operands");
  }
  std::uint32_t seconds = kDefaultSeconds;
  if (const auto text = args.Option("seconds")) {
    const auto value = ParseDecimal(*text, kMaxSeconds);
    if (!value || *value == 0) {
      return context.Usage("--seconds: '" + *text + "' is no number of seconds (1 or more)");
    }
    seconds = *value;
  }
  int exitCode = kExitSuccess;
  std::unique_ptr<Session> session = context.OpenBox(exitCode);
  if (!session) {
    return exitCode;
  }
  link::SharedState& state = session->State();
  // The output read goes to the chip the options name, or the one found; a
  // box with no chip still answers the supply query.
  std::uint8_t address = args.common.address.value_or(0);
  if (session->SupplyOn() && !args.common.address && session->Link().ScanBus() &&
      state.FoundAddresses.size() == 1) {
    address = state.FoundAddresses.front();
  }
  context.Err() << "orvexa-cli: probing the box " << session->BoxSerial() << " for " << seconds
                << " s (output reads from bus address " << int{address} << ")\n";
  std::vector<ProbedCommand> commands;
  commands.push_back({protocol::ReadOutputsRequest(address), protocol::kOutputBytes,
                      ProbeStatistics("output read")});
  commands.push_back(
      {protocol::QuerySupplyRequest(), protocol::kSupplyBytes, ProbeStatistics("supply query")});
  platform::Clock& clock = context.Environment().clock;
  Prober prober(*context.Driver(), state.FTHandle, clock);
  const std::uint32_t start = clock.TickCount();
  while (clock.TickCount() - start < seconds * 1000U && !context.StopRequested()) {
    for (ProbedCommand& command : commands) {
      prober.Exchange(command);
    }
  }
  PrintStatistics(context, commands);
  for (const ProbedCommand& command : commands) {
    if (!command.statistics.AllInWindow()) {
      return context.Fail(kExitFailed, "not every exchange was answered inside its window");
    }
  }
  return kExitSuccess;
}

}  // namespace orvexa::cli
