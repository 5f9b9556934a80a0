// probe: every exchange judged on its own, and the figures per command.
#include <gtest/gtest.h>

#include "CliFixture.h"
#include "ClockWithEvent.h"
#include "JsonReader.h"
#include "cli/ProbeStatistics.h"
#include "ftdi/ForwardingDriver.h"

namespace orvexa::testing {
namespace {

// Runs `probe` against the virtual box with replies that are prompt, late, dropped or of the wrong
// length, and checks the row of figures for each command, the verdict on stderr and the exit code.
// The box's reply latency and its faults decide how an exchange is judged against the 20 ms
// window. Where the box must change during a run, a wrapped driver or a clock with an event is put
// in runDriver_ or runClock_ before Run. The last test feeds ProbeStatistics directly, without a
// box.
class ProbeCommand : public CliFixture {};

// The box turns slow once the probe's first output read reaches it.
class SlowFromTheFirstReadout final : public ftdi::ForwardingDriver {
 public:
  // Both the inner driver and the box must outlive this object.
  SlowFromTheFirstReadout(ftdi::FtDriver& inner, sim::VirtualBox& box)
      : ftdi::ForwardingDriver(inner), box_(box) {}
  FT_STATUS Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                  std::uint32_t* bytesWritten) override {
    // The length is tested first, so an empty write is never read from. The latency is set before
    // the write is passed on, so the reply to this very read is late already, and so are the
    // replies to all commands after it.
    if (toWrite > 0 && *static_cast<const std::uint8_t*>(buffer) == 'V') {
      box_.SetReplyLatencyMs(30);
    }
    return ftdi::ForwardingDriver::Write(handle, buffer, toWrite, bytesWritten);
  }

 private:
  sim::VirtualBox& box_;
};

TEST_F(ProbeCommand, AGoodBoxAnswersEveryExchangeInItsWindow) {
  const Result result = Run({"probe", "--seconds", "2", "--format", "csv"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  // The heading and one row for each of the two commands, the output read and the supply query.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "command,exchanges,window_ms,in_window,late,missing,wrong_length,median_ms,p90_ms,"
            "p99_ms,max_ms");
  for (const std::string& line : {lines[1], lines[2]}) {
    std::istringstream in(line);
    std::string name;
    int exchanges = 0;
    int windowMs = 0;
    int inWindow = 0;
    char comma = 0;
    // This takes the name and its comma, so the numbers can be read next, with `comma` swallowing
    // each separator.
    std::getline(in, name, ',');
    in >> exchanges >> comma >> windowMs >> comma >> inWindow;
    EXPECT_EQ(windowMs, 20) << line;
    // The demo box answers after 16 ms: about 30 pairs a second.
    EXPECT_GT(exchanges, 40) << line;
    EXPECT_EQ(inWindow, exchanges) << line;
    // The zeros are the late, missing and wrong_length columns, followed by a median that begins
    // with 16.
    EXPECT_NE(line.find(",0,0,0,16."), std::string::npos) << "replies after 16 ms: " << line;
  }
  EXPECT_FALSE(box_->SupplyOn());
  EXPECT_NE(result.err.find("every exchange was answered inside its window"), std::string::npos)
      << result.err;
}

// A box whose every reply comes a few milliseconds past its window is what
// the probe is for: it is probed, and the verdict names the lateness.
TEST_F(ProbeCommand, ABoxThatAnswersLateIsProbedAndTheVerdictSaysHowLate) {
  // Three milliseconds past the 20 ms window: late, but still received, so the replies have times
  // to report.
  box_->SetReplyLatencyMs(23);
  const Result result = Run({"probe", "--seconds", "2", "--format", "json"});
  EXPECT_EQ(result.exitCode, 1) << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 2u) << result.err;
  for (const std::string& line : lines) {
    const std::optional<JsonValue> row = ReadJson(line);
    ASSERT_TRUE(row) << line;
    // A pair of exchanges takes about 46 ms, so two seconds hold some 43 of each command.
    EXPECT_GT((*row)["late"].number, 20) << line;
    EXPECT_EQ((*row)["late"].number, (*row)["exchanges"].number) << line;
    EXPECT_NEAR((*row)["median_ms"].number, 23.0, 0.5) << line;
  }
  EXPECT_NE(result.err.find("output read: "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(" late against a 20.00 ms window (replies' median 23.00 ms, max "
                            "23.00 ms)"),
            std::string::npos)
      << result.err;
  EXPECT_FALSE(box_->SupplyOn()) << "the supply as found, learned from a late answer";
  bool switchedOn = false;
  for (const sim::WireCommand& command : box_->CommandLog()) {
    // {'Z', 3, 255} is the request that switches the supply on. One match anywhere in the log is
    // enough.
    switchedOn = switchedOn || command.request == std::vector<std::uint8_t>{'Z', 3, 255};
  }
  EXPECT_TRUE(switchedOn) << "the chip was powered for the output reads";
}

TEST_F(ProbeCommand, AnInterruptedProbeShowsWhatItMeasured) {
  // The stop comes after 2 of the 10 seconds. The run ends with 130 and still prints the heading
  // and both rows.
  ClockWithEvent stopping(clock_, clock_.TickCount() + 2000, [this] { stop_ = true; });
  runClock_ = &stopping;
  const Result result = Run({"probe", "--seconds", "10", "--format", "csv"});
  EXPECT_EQ(result.exitCode, 130) << result.err;
  EXPECT_EQ(Lines(result.out).size(), 3u) << "the table of the exchanges made";
  EXPECT_NE(result.err.find("interrupted after "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(" of 10 s; the figures are of the exchanges made"), std::string::npos)
      << result.err;
  EXPECT_FALSE(box_->SupplyOn());
}

TEST_F(ProbeCommand, LateMissingAndWrongRepliesAreCountedApart) {
  box_->SetSupply(true);
  // A delayed reply is expected among the missing ones, not the late ones. Padded and truncated
  // replies both count as a wrong length.
  const struct {
    sim::ReplyFault fault;
    cli::ExchangeOutcome outcome;
  } cases[] = {
      {sim::ReplyFault::Drop, cli::ExchangeOutcome::Missing},
      {sim::ReplyFault::Pad, cli::ExchangeOutcome::WrongLength},
      {sim::ReplyFault::Truncate, cli::ExchangeOutcome::WrongLength},
      {sim::ReplyFault::Delay, cli::ExchangeOutcome::Missing},
  };
  for (const auto& c : cases) {
    // The fault hits only the first two 'V' commands, so the output read's row must show exactly 2
    // and the supply query's row none.
    box_->Faults().replyFault = c.fault;
    box_->Faults().replyFaultCommand = 'V';
    box_->Faults().replyFaultCount = 2;
    const Result result = Run({"probe", "--seconds", "2", "--format", "json"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 2u);
    const char* key =
        c.outcome == cli::ExchangeOutcome::Missing ? "\"missing\": 2" : "\"wrong_length\": 2";
    EXPECT_NE(lines[0].find(key), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"missing\": 0, \"wrong_length\": 0"), std::string::npos) << lines[1];
  }
  // Without this the last fault setting would still be in place, and the next run is to differ in
  // its reply time alone.
  box_->Faults() = {};
  SlowFromTheFirstReadout slow(driver_, *box_);
  runDriver_ = &slow;
  const Result late = Run({"probe", "--seconds", "1", "--format", "csv"});
  EXPECT_EQ(late.exitCode, 1);
  EXPECT_NE(late.err.find("not every exchange"), std::string::npos);
  ASSERT_EQ(Lines(late.out).size(), 3u);
  // All late after the first output read, with a reply time of 30 ms.
  EXPECT_NE(Lines(late.out)[2].find(",0,0,30."), std::string::npos) << late.out;
  EXPECT_NE(late.err.find("supply query: "), std::string::npos) << late.err;
}

// With the values 1 to 100 once each, the nearest rank for p percent is the p-th smallest, which
// is p itself. The missing exchange raises the count to 101 and makes AllInWindow false.
// Statistics with no replies have no percentile at all, rather than 0.
TEST(ProbeStatistics, PercentilesByNearestRank) {
  cli::ProbeStatistics statistics("output read");
  for (int ms = 1; ms <= 100; ++ms) {
    statistics.Add(cli::ExchangeOutcome::InWindow, ms);
  }
  statistics.Add(cli::ExchangeOutcome::Missing, 0.0);
  EXPECT_EQ(statistics.PercentileMs(50), 50.0);
  EXPECT_EQ(statistics.PercentileMs(90), 90.0);
  EXPECT_EQ(statistics.PercentileMs(99), 99.0);
  EXPECT_EQ(statistics.PercentileMs(100), 100.0);
  EXPECT_EQ(statistics.Exchanges(), 101);
  EXPECT_FALSE(statistics.AllInWindow());
  EXPECT_FALSE(cli::ProbeStatistics("none").PercentileMs(50).has_value());
}

}  // namespace
}  // namespace orvexa::testing
