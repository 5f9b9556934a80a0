// Readouts: their pacing on the link's clock, their formats, failures, and
// the clean end of an endless run.
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <cerrno>

#include "CliFixture.h"
#include "ClockWithEvent.h"
#include "JsonReader.h"
#include "chip/ReadoutRecord.h"
#include "platform/IsoTime.h"

namespace orvexa::testing {
namespace {

class ReadCommand : public CliFixture {};

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, ',');) {
    fields.push_back(field);
  }
  return fields;
}

TEST_F(ReadCommand, FortyCsvRowsFollowTheVirtualMagnet) {
  const std::uint32_t start = clock_.TickCount();
  const Result result =
      Run({"--virtual", "read", "--count", "40", "--interval", "50", "--format", "csv"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 41u);
  // The recording's columns: the readout's and its wall-clock time.
  EXPECT_EQ(lines[0], std::string(chip::ReadoutCsvHeader()) + ",wall_time");
  double firstDegrees = 0.0;
  std::int64_t firstWall = -1;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> fields = Fields(lines[i]);
    ASSERT_EQ(fields.size(), 10u) << lines[i];
    const auto timeMs = std::stoul(fields[0]);
    EXPECT_EQ(timeMs, (i - 1) * 50) << "each readout at its own time: " << lines[i];
    // The wall-clock time follows the clock the readouts are taken on.
    if (i == 1) {
      for (std::int64_t t = start; t < start + 10'000 && firstWall < 0; ++t) {
        firstWall = platform::IsoUtcText(kEpochMs + t) == fields[9] ? kEpochMs + t : firstWall;
      }
      ASSERT_GE(firstWall, 0) << lines[i];
    }
    EXPECT_EQ(fields[9], platform::IsoUtcText(firstWall + static_cast<std::int64_t>(timeMs)))
        << lines[i];
    EXPECT_EQ(fields[2], "4096");
    EXPECT_EQ(fields[5], "Magnet in range");
    // The demo's magnet turns at a quarter turn a second: 4.5° every 50 ms
    // on from the first readout, give or take the chip's noise.
    const double degrees = std::stod(fields[3]);
    if (i == 1) {
      firstDegrees = degrees;
    }
    const double turned = 0.25 * 360.0 * static_cast<double>(timeMs) / 1000.0;
    EXPECT_NEAR(std::fmod(degrees - firstDegrees + 360.0, 360.0), turned, 1.5) << lines[i];
  }
  EXPECT_GE(clock_.TickCount() - start, 39u * 50u);
  EXPECT_LT(clock_.TickCount() - start, 39u * 50u + 500u) << "a readout's time does not add up";
  EXPECT_TRUE(lastRequest_.virtualBox);
}

TEST_F(ReadCommand, JsonIsOneObjectALineAndTextIsTheReadoutsTexts) {
  const Result json = Run({"read", "--count", "2", "--format", "json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const std::vector<std::string> lines = Lines(json.out);
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines) {
    const std::optional<JsonValue> value = ReadJson(line);
    ASSERT_TRUE(value) << line;
    EXPECT_EQ((*value)["magnet_status"].text, "Magnet in range") << line;
    EXPECT_EQ((*value)["wall_time"].type, JsonValue::Type::String) << line;
    EXPECT_EQ((*value)["time_ms"].type, JsonValue::Type::Number) << line;
  }
  EXPECT_EQ(ReadJson(lines[1]).value()["time_ms"].number, 100.0);
  const Result text = Run({"read"});
  ASSERT_EQ(Lines(text.out).size(), 1u);
  EXPECT_NE(text.out.find(" /4096  "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Magnet in range  "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find(" Hz "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find(" RPM  AGC "), std::string::npos) << text.out;
}

TEST_F(ReadCommand, AReadoutWithoutReplyIsARowAndExitCodeOne) {
  box_->SetSupply(true);
  box_->Faults().replyFault = sim::ReplyFault::Drop;
  box_->Faults().replyFaultCommand = 'V';
  box_->Faults().replyFaultCount = 1;
  const Result result = Run({"read", "--count", "3", "--format", "csv"});
  EXPECT_EQ(result.exitCode, 1);
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(Fields(lines[1])[5], chip::kNoReplyStatus) << lines[1];
  EXPECT_EQ(Fields(lines[2])[5], "Magnet in range") << lines[2];
  EXPECT_NE(result.err.find("no reply"), std::string::npos) << result.err;
}

TEST_F(ReadCommand, AStoppedRunEndsCleanlyAndSaysItWasInterrupted) {
  for (const char* count : {"0", "1000"}) {
    stop_ = false;
    ClockWithEvent stopping(clock_, clock_.TickCount() + 1000, [this] { stop_ = true; });
    runClock_ = &stopping;
    const Result result = Run({"read", "--count", count, "--interval", "10", "--format", "csv"});
    EXPECT_EQ(result.exitCode, 130) << result.err;
    const std::size_t rows = Lines(result.out).size() - 1;
    EXPECT_GE(rows, 50u);
    EXPECT_NE(result.err.find("orvexa-cli: interrupted after " + std::to_string(rows) +
                              " readouts" + (count == std::string("0") ? "\n" : " of 1000\n")),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(box_->SupplyOn()) << "the supply is left as it was found";
    const sim::WireCommand& last = box_->CommandLog().back();
    EXPECT_EQ(last.request, (std::vector<std::uint8_t>{'Z', 4, 0})) << "ends with the supply query";
  }
}

// Output that cannot be written stops the run at once: a full disk is an
// error, a reader that has gone (a closed pipe) an interruption.
TEST_F(ReadCommand, OutputThatCannotBeWrittenEndsTheRunAtOnce) {
  const struct {
    int error;
    int exitCode;
    const char* told;
  } cases[] = {
      {ENOSPC, 1, "the output could not be written: No space left on device"},
      {EPIPE, 130, "interrupted (the output's reader has gone) after "},
  };
  for (const auto& c : cases) {
    box_->ClearRecord();
    // The header and a few rows.
    FailOutputAfter(400, c.error);
    const Result result = Run({"read", "--count", "0", "--format", "csv"});
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_NE(result.err.find(c.told), std::string::npos) << result.err;
    int readouts = 0;
    for (const sim::WireCommand& command : box_->CommandLog()) {
      readouts += command.request.front() == 'V';
    }
    const auto rows = static_cast<int>(std::count(result.out.begin(), result.out.end(), '\n')) - 1;
    EXPECT_GE(rows, 2);
    EXPECT_EQ(readouts, rows + 1) << "the readout whose row failed is the last";
    if (c.error == EPIPE) {
      EXPECT_NE(result.err.find("after " + std::to_string(rows) + " readouts"), std::string::npos)
          << result.err;
    }
    EXPECT_FALSE(box_->SupplyOn()) << "the supply is left as it was found";
  }
}

// The tick count has 32 bits and wraps after 49.7 days; a run goes on past
// that. The clock below sleeps an hour at a time, so the days pass quickly.
class HourlyClock final : public platform::Clock {
 public:
  HourlyClock(platform::VirtualClock& clock, std::atomic<bool>& stop)
      : clock_(clock), stop_(stop) {}
  std::uint32_t TickCount() override { return clock_.TickCount(); }
  void Sleep(std::uint32_t milliseconds) override {
    clock_.Sleep(std::max<std::uint32_t>(milliseconds, kHourMs));
    // A run stalled for ever is ended after 60 days.
    hours_ += 1;
    if (hours_ > 60 * 24) {
      stop_ = true;
    }
  }
  std::int64_t HighResCounter() override { return clock_.HighResCounter(); }
  std::int64_t HighResFrequency() override { return clock_.HighResFrequency(); }

  static constexpr std::uint32_t kHourMs = 3'600'000;

 private:
  platform::VirtualClock& clock_;
  std::atomic<bool>& stop_;
  int hours_ = 0;
};

TEST_F(ReadCommand, ARunGoesOnPastTheWrapOfTheTickCount) {
  HourlyClock hourly(clock_, stop_);
  runClock_ = &hourly;
  // 1250 hours: 52 days.
  const Result result =
      Run({"read", "--count", "1250", "--interval", "3600000", "--format", "csv"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 1251u) << result.err;
  // Each readout a little after its hour, as the clock jumps.
  const std::uint64_t last = std::stoull(Fields(lines.back())[0]);
  EXPECT_GE(last, 1249ULL * HourlyClock::kHourMs) << "time_ms counts on past 2^32";
  EXPECT_LT(last, 1250ULL * HourlyClock::kHourMs);
}

}  // namespace
}  // namespace orvexa::testing
