/*
 * Condenses runs of readouts into a magnet summary and checks both the counters it keeps and the
 * one-sentence verdict drawn from them. Each table row feeds its readouts through Add into a fresh
 * summary and compares the whole sentence, so a change of wording fails here too. Readouts are
 * built from two raw register words, which also ties the tests to the bits that carry the status
 * and the gain.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/MagnetSummary.h"

namespace orvexa::analysis::testing {
namespace {

// Bits 13 and 14 of reg34. Both set in one readout count as the error status, not as too close
// plus too far.
constexpr std::uint16_t kTooClose = 1 << 13;
constexpr std::uint16_t kTooFar = 1 << 14;

// The gain sits in the top four bits of reg35, so it must be 0 to 15: 16 << 12 is 65536, which the
// cast would cut to 0.
TimedReadout Readout(std::uint16_t reg34, int gain) {
  return {.ok = true, .reg34 = reg34, .reg35 = static_cast<std::uint16_t>(gain << 12)};
}

struct VerdictCase {
  std::string name;
  std::vector<TimedReadout> readouts;
  std::string verdict;
};

class MagnetVerdictTest : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(MagnetVerdictTest, SaysWhatTheStatusAndAgcShow) {
  MagnetSummary magnet;
  for (const TimedReadout& readout : GetParam().readouts) {
    magnet.Add(readout);
  }
  EXPECT_EQ(MagnetVerdict(magnet), GetParam().verdict);
}

// Percentages are sixteenths: 6 gives 37.5, and 9 gives 56.25, expected rounded up to 56.3. One
// error readout outranks a too-far one in the same run.
INSTANTIATE_TEST_SUITE_P(
    Magnet, MagnetVerdictTest,
    ::testing::Values(
        VerdictCase{"Steady", {Readout(0, 8), Readout(0, 8)}, "Magnet in range, AGC 50.0%"},
        VerdictCase{"Range",
                    {Readout(0, 6), Readout(0, 9), Readout(0, 7)},
                    "Magnet in range, AGC 37.5% to 56.3%"},
        VerdictCase{"FailedReadoutsLeftOut",
                    {Readout(0, 8), TimedReadout{.reg34 = kTooFar}},
                    "Magnet in range, AGC 50.0%"},
        VerdictCase{"TooFar",
                    {Readout(0, 14), Readout(kTooFar, 15), Readout(0, 14)},
                    "AGC at its upper limit: the magnet is too far (1 of 3 readouts)"},
        VerdictCase{"TooClose",
                    {Readout(kTooClose, 0), Readout(kTooClose, 0)},
                    "AGC at its lower limit: the magnet is too close (2 of 2 readouts)"},
        VerdictCase{"Error",
                    {Readout(kTooClose | kTooFar, 15), Readout(kTooFar, 15)},
                    "Magnet status \"Error\": the chip finds the magnet both too close and too "
                    "far (1 of 2 readouts)"},
        VerdictCase{"TopGainInRange",
                    {Readout(0, 15)},
                    "AGC at its upper limit: the magnet is nearly too far"},
        VerdictCase{"NoGainInRange",
                    {Readout(0, 0)},
                    "AGC at its lower limit: the magnet is nearly too close"},
        VerdictCase{"NoReadout", {}, "No readout: nothing is known of the magnet"}),
    [](const auto& row) { return row.param.name; });

TEST(MagnetSummary, CountsEachStatusAndTheAgcLevelWithTheTooFarBit) {
  MagnetSummary magnet;
  for (const TimedReadout& readout : {Readout(0, 4), Readout(kTooClose, 0), Readout(kTooFar, 15),
                                      Readout(kTooClose | kTooFar, 3)}) {
    magnet.Add(readout);
  }
  EXPECT_EQ(magnet.inRange, 1);
  EXPECT_EQ(magnet.tooClose, 1);
  EXPECT_EQ(magnet.tooFar, 1);
  EXPECT_EQ(magnet.error, 1);
  EXPECT_EQ(magnet.agcMin, 0);
  // Gain 15 plus one for the too-far bit makes 16, the full 100 %; a gain of 15 alone would be
  // 93.75 %.
  EXPECT_EQ(magnet.agcMax, 16);
  EXPECT_DOUBLE_EQ(AgcPercent(magnet.agcMax), 100.0);
  EXPECT_FALSE(magnet.AlwaysInRange());
}

}  // namespace
}  // namespace orvexa::analysis::testing
