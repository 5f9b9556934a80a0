// Readouts: their pacing on the link's clock, their formats, failures, and
// the clean end of an endless run.
#include <gtest/gtest.h>

#include <cmath>

#include "CliFixture.h"
#include "chip/ReadoutRecord.h"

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
  EXPECT_EQ(lines[0], chip::ReadoutCsvHeader());
  double firstDegrees = 0.0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> fields = Fields(lines[i]);
    ASSERT_EQ(fields.size(), 9u) << lines[i];
    const auto timeMs = std::stoul(fields[0]);
    EXPECT_EQ(timeMs, (i - 1) * 50) << "each readout at its own time: " << lines[i];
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
    EXPECT_EQ(line.front(), '{');
    EXPECT_EQ(line.back(), '}');
    EXPECT_NE(line.find("\"magnet_status\":\"Magnet in range\""), std::string::npos) << line;
  }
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

// The link's clock, which asks the run to stop at a given tick as a signal
// handler would.
class StoppingClock final : public platform::Clock {
 public:
  StoppingClock(platform::VirtualClock& clock, std::atomic<bool>& stop, std::uint32_t stopTick)
      : clock_(clock), stop_(stop), stopTick_(stopTick) {}
  std::uint32_t TickCount() override {
    const std::uint32_t now = clock_.TickCount();
    if (now >= stopTick_) {
      stop_ = true;
    }
    return now;
  }
  void Sleep(std::uint32_t milliseconds) override { clock_.Sleep(milliseconds); }
  std::int64_t HighResCounter() override { return clock_.HighResCounter(); }
  std::int64_t HighResFrequency() override { return clock_.HighResFrequency(); }

 private:
  platform::VirtualClock& clock_;
  std::atomic<bool>& stop_;
  std::uint32_t stopTick_;
};

TEST_F(ReadCommand, AnEndlessRunEndsCleanlyWhenAskedToStop) {
  StoppingClock stopping(clock_, stop_, clock_.TickCount() + 1000);
  runClock_ = &stopping;
  const Result result = Run({"read", "--count", "0", "--interval", "10", "--format", "csv"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_GE(Lines(result.out).size(), 50u);
  EXPECT_FALSE(box_->SupplyOn()) << "the supply is left as it was found";
  const sim::WireCommand& last = box_->CommandLog().back();
  EXPECT_EQ(last.request, (std::vector<std::uint8_t>{'Z', 4, 0})) << "ends with the supply query";
}

}  // namespace
}  // namespace orvexa::testing
