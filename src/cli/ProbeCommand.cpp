// The first check of a new box: the output read and the supply query, over
// and over, each exchange timed and judged on its own.
#include <cstdio>

#include "analysis/JsonWriter.h"
#include "cli/Commands.h"
#include "cli/ElapsedTime.h"
#include "cli/JsonLine.h"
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

// A command to send over and over, the length that makes its reply whole, and its tally. For the
// tally a reply is judged by length and time alone; its bytes are not looked at.
struct ProbedCommand {
  std::vector<std::uint8_t> request;
  std::uint32_t replyBytes;
  ProbeStatistics statistics;
};

// Times a request and its reply directly on the driver. It holds references to the driver and the
// clock and does not close the handle, so all three must stay valid while it is used.
class Prober {
 public:
  Prober(ftdi::FtDriver& driver, FT_HANDLE handle, platform::Clock& clock)
      : driver_(driver), handle_(handle), clock_(clock) {}

  // One exchange, counted in the command's statistics; the whole reply when
  // one came, in its window or late, else nothing.
  std::optional<std::vector<std::uint8_t>> Exchange(ProbedCommand& command) {
    // Bytes left from an earlier exchange would count towards this reply's length, so both queues
    // are emptied before the clock starts.
    driver_.Purge(handle_, FT_PURGE_RX | FT_PURGE_TX);
    const std::int64_t start = clock_.HighResCounter();
    std::uint32_t written = 0;
    const auto size = static_cast<std::uint32_t>(command.request.size());
    // A request that was not sent whole can bring no reply to judge, so the exchange counts as
    // missing at once, without the wait of up to 500 ms.
    if (driver_.Write(handle_, command.request.data(), size, &written) != FT_OK ||
        written != size) {
      command.statistics.Add(ExchangeOutcome::Missing, 0.0);
      return std::nullopt;
    }
    std::uint32_t queued = 0;
    double replyMs = 0.0;
    for (;;) {
      // The time is taken before the queue is looked at, so it does not include the status call
      // that finds the reply. After each wait both are looked at again, as the wait may end with
      // too few bytes.
      replyMs = SinceMs(start);
      if (driver_.GetQueueStatus(handle_, &queued) != FT_OK || queued >= command.replyBytes ||
          replyMs >= kGiveUpMs) {
        break;
      }
      // The cast drops the fraction and the 1 makes up for it, so the wait is never 0 ms: at 499.3
      // ms, 0.7 becomes 0 and then 1; at 12.4 ms, 487.6 becomes 488.
      const auto left = static_cast<std::uint32_t>(kGiveUpMs - replyMs) + 1;
      driver_.WaitForQueue(handle_, command.replyBytes, left, &queued);
    }
    if (queued >= command.replyBytes) {
      // replyMs is already fixed, so this pause does not count in the reply time. The queue is
      // counted again after it: one byte more than expected turns a whole reply into one of the
      // wrong length.
      clock_.Sleep(kTrailingMs);
      driver_.GetQueueStatus(handle_, &queued);
    }
    ExchangeOutcome outcome = ExchangeOutcome::Missing;
    std::optional<std::vector<std::uint8_t>> reply;
    if (queued == command.replyBytes) {
      // A reply exactly at the window's end is still in time. A late one is whole as well, so its
      // bytes are returned too.
      outcome = replyMs <= kWindowMs ? ExchangeOutcome::InWindow : ExchangeOutcome::Late;
      std::vector<std::uint8_t> bytes(queued);
      std::uint32_t read = 0;
      if (driver_.Read(handle_, bytes.data(), queued, &read) == FT_OK && read == queued) {
        reply = std::move(bytes);
      }
    } else if (queued != 0) {
      outcome = ExchangeOutcome::WrongLength;
    }
    command.statistics.Add(outcome, replyMs);
    driver_.Purge(handle_, FT_PURGE_RX);
    return reply;
  }

 private:
  // Counter ticks over ticks per second, times 1000: 230,000 ticks at 10,000,000 a second are 23
  // ms. The division is done in double to keep the fractions.
  double SinceMs(std::int64_t start) {
    return static_cast<double>(clock_.HighResCounter() - start) * 1000.0 /
           static_cast<double>(clock_.HighResFrequency());
  }

  ftdi::FtDriver& driver_;
  FT_HANDLE handle_;
  platform::Clock& clock_;
};

// A dash stands for no value, as when no whole reply came. The CSV output leaves the field empty
// instead and JSON writes null.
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
  // The same four for each format; 100 gives the longest time. The column heads and the names in
  // the JSON case follow this order and must change with it.
  const double percents[] = {50.0, 90.0, 99.0, 100.0};
  switch (context.Format()) {
    case OutputFormat::Text: {
      char line[192];
      // The widths here and in the rows below must stay the same for the columns to line up. A
      // line without overlong values is 110 characters with its line end, so the buffer has room.
      std::snprintf(line, sizeof line, "%-13s %9s %9s %9s %6s %8s %12s %9s %8s %8s %8s\n",
                    "command", "exchanges", "window ms", "in window", "late", "missing",
                    "wrong length", "median ms", "p90 ms", "p99 ms", "max ms");
      out << line;
      for (const ProbedCommand& command : commands) {
        const ProbeStatistics& s = command.statistics;
        std::snprintf(line, sizeof line, "%-13s %9d %9.0f %9d %6d %8d %12d %9s %8s %8s %8s\n",
                      s.Command().c_str(), s.Exchanges(), kWindowMs,
                      s.Count(ExchangeOutcome::InWindow), s.Count(ExchangeOutcome::Late),
                      s.Count(ExchangeOutcome::Missing), s.Count(ExchangeOutcome::WrongLength),
                      Milliseconds(s.PercentileMs(percents[0])).c_str(),
                      Milliseconds(s.PercentileMs(percents[1])).c_str(),
                      Milliseconds(s.PercentileMs(percents[2])).c_str(),
                      Milliseconds(s.PercentileMs(percents[3])).c_str());
        out << line;
      }
      break;
    }
    case OutputFormat::Csv:
      out << "command,exchanges,window_ms,in_window,late,missing,wrong_length,median_ms,p90_ms,"
             "p99_ms,max_ms\n";
      for (const ProbedCommand& command : commands) {
        const ProbeStatistics& s = command.statistics;
        out << s.Command() << ',' << s.Exchanges() << ',' << kWindowMs << ','
            << s.Count(ExchangeOutcome::InWindow) << ',' << s.Count(ExchangeOutcome::Late) << ','
            << s.Count(ExchangeOutcome::Missing) << ',' << s.Count(ExchangeOutcome::WrongLength);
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
            .Field("window_ms", kWindowMs)
            .Field("in_window", s.Count(ExchangeOutcome::InWindow))
            .Field("late", s.Count(ExchangeOutcome::Late))
            .Field("missing", s.Count(ExchangeOutcome::Missing))
            .Field("wrong_length", s.Count(ExchangeOutcome::WrongLength));
        const char* names[] = {"median_ms", "p90_ms", "p99_ms", "max_ms"};
        for (std::size_t i = 0; i < 4; ++i) {
          ValueOrNull(json.Key(names[i]), s.PercentileMs(percents[i]));
        }
        json.EndObject();
        context.PrintJson(json);
      }
      break;
  }
}

// What went wrong with one command's exchanges, or empty: "output read: 226
// of 226 late against a 20.00 ms window (replies' median 23.00 ms, max 23.10
// ms), 3 of 226 not answered".
std::string Trouble(const ProbeStatistics& s) {
  std::string text;
  const auto add = [&](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
  const int exchanges = s.Exchanges();
  // The median and maximum are of all whole replies, those in the window included, so with few
  // late ones the median can lie inside the window. A late reply has left its time, so neither is
  // a dash.
  if (const int late = s.Count(ExchangeOutcome::Late); late > 0) {
    add(std::to_string(late) + " of " + std::to_string(exchanges) + " late against a " +
        Milliseconds(kWindowMs) + " ms window (replies' median " +
        Milliseconds(s.PercentileMs(50.0)) + " ms, max " + Milliseconds(s.PercentileMs(100.0)) +
        " ms)");
  }
  if (const int missing = s.Count(ExchangeOutcome::Missing); missing > 0) {
    add(std::to_string(missing) + " of " + std::to_string(exchanges) + " not answered");
  }
  if (const int wrong = s.Count(ExchangeOutcome::WrongLength); wrong > 0) {
    add(std::to_string(wrong) + " of " + std::to_string(exchanges) + " of the wrong length");
  }
  return text.empty() ? text : s.Command() + ": " + text;
}

// The verdict on stderr and the exit code.
int Verdict(CommandContext& context, const std::vector<ProbedCommand>& commands) {
  std::string trouble;
  for (const ProbedCommand& command : commands) {
    const std::string text = Trouble(command.statistics);
    if (!text.empty()) {
      trouble += (trouble.empty() ? "" : "; ") + text;
    }
  }
  if (trouble.empty()) {
    context.Note("every exchange was answered inside its window");
    return kExitSuccess;
  }
  return context.Fail(kExitFailed, "not every exchange was answered inside its window: " + trouble);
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
  // A box whose answers come late is what the probe is for: it is opened
  // even when the supply query misses its window.
  int exitCode = kExitSuccess;
  std::unique_ptr<Session> session = context.OpenBox(exitCode, Session::SupplyAnswer::Optional);
  if (!session) {
    return exitCode;
  }
  link::SharedState& state = session->State();
  platform::Clock& clock = context.Environment().clock;
  Prober prober(*context.Driver(), state.FTHandle, clock);
  std::vector<ProbedCommand> commands;
  commands.push_back(
      {protocol::QuerySupplyRequest(), protocol::kSupplyBytes, ProbeStatistics("supply query")});
  if (!session->SupplyFound()) {
    // The supply as found, from a late answer, so that it can be put back.
    ProbedCommand query = commands.front();
    if (const auto reply = prober.Exchange(query)) {
      session->AdoptSupplyFound(reply->front() != protocol::kSupplyOff);
    }
  }
  // The output read goes to the chip the options name, or the one found; a
  // box with no chip still answers the supply query. With the supply as
  // found unknown it is left alone.
  std::uint8_t address = args.common.address.value_or(0);
  if (session->SupplyFound()) {
    session->SupplyOn();
    // The bus is scanned only when no address was given. A chip is picked only when it is the sole
    // one found; with none or several the address stays 0.
    if (!args.common.address && session->Link().ScanBus() && state.FoundAddresses.size() == 1) {
      address = state.FoundAddresses.front();
    }
  }
  context.Note("probing the box " + session->BoxSerial() + " for " + std::to_string(seconds) +
               " s (output reads from bus address " + std::to_string(address) + ")");
  // Added last because its address is known only now, but put first, so it is asked first in each
  // round and printed first.
  commands.insert(commands.begin(), {protocol::ReadOutputsRequest(address), protocol::kOutputBytes,
                                     ProbeStatistics("output read")});
  ElapsedTime elapsed(clock);
  // Time and interruption are looked at between rounds, so both commands get the same number of
  // exchanges. The last round can run past the end: two unanswered requests take about 1 s more.
  while (elapsed.Ms() < seconds * 1000ULL && !context.Interrupted()) {
    for (ProbedCommand& command : commands) {
      prober.Exchange(command);
    }
  }
  const std::uint64_t probedMs = elapsed.Ms();
  PrintStatistics(context, commands);
  // An interrupted run prints its figures but gets no verdict, even when each exchange so far went
  // well.
  if (context.Interrupted()) {
    char done[64];
    std::snprintf(done, sizeof done, " after %.1f of %u s", static_cast<double>(probedMs) / 1000.0,
                  seconds);
    return context.Interruption(std::string(done) + "; the figures are of the exchanges made");
  }
  return Verdict(context, commands);
}

}  // namespace orvexa::cli
