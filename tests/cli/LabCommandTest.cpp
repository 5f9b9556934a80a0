// The lab's measurements through the command line: the virtual chip's
// injected angle error recovered from the JSON figures, the refusals, the
// error curve's file and the usage errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "CliFixture.h"
#include "ClockWithEvent.h"
#include "sim/VirtualChip.h"

namespace orvexa::testing {
namespace {

// Runs the lab's noise and linearity measurements through the command line on a virtual box and
// chip, and judges them by exit code, stdout and stderr. A test puts a known error into the chip
// with options in front of the command, then reads the figure back from the report with JsonNumber
// and JsonHarmonic. Where something must happen during a run, a ClockWithEvent fires at a set tick
// to turn the magnet round or to set stop_; it has to be in runClock_ before Run is called. The
// expected numbers follow from 20 readouts a second and 4096 counts a turn.
class LabCommand : public CliFixture {};

// The link's clock, which turns the magnet back `afterMs` into the run.
ClockWithEvent Reversing(platform::VirtualClock& clock, sim::VirtualChip& chip,
                         std::uint32_t afterMs) {
  // The tick is fixed when this is called, so the delay counts from here and not from the first
  // readout. The chip is captured by reference and must outlive the returned clock.
  return ClockWithEvent(clock, clock.TickCount() + afterMs, [&chip] {
    // The state is read when the event fires, so the speed that is negated is the one in force
    // then, and the magnet's other settings are kept.
    sim::MagnetState magnet = chip.Magnet();
    magnet.speedHz = -magnet.speedHz;
    chip.SetMagnet(magnet);
  });
}

// The number after `"key": ` at or after `from` in a JSON text; NaN when
// there is none.
double JsonNumber(const std::string& json, std::string_view key, std::size_t from = 0) {
  // The quotes and the colon belong to the search text, so "turns" does not match "turns_falling".
  // strtod stops at the first character that is no part of a number.
  const std::string quoted = "\"" + std::string(key) + "\": ";
  const std::size_t at = json.find(quoted, from);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no " << key << " in " << json;
    // NaN fails every comparison the callers make, so a missing key cannot pass as a plausible
    // figure.
    return std::nan("");
  }
  return std::strtod(json.c_str() + at + quoted.size(), nullptr);
}

// One harmonic as the report gives it, both values in degrees.
struct HarmonicFound {
  double amplitude = 0.0;
  double phase = 0.0;
};

// Finds the object of the given order and takes the first amplitude and phase after it. The comma
// in the search text keeps order 1 from matching an order 10. If the order is missing, `at` is
// npos, both lookups fail as well and the values are NaN.
HarmonicFound JsonHarmonic(const std::string& json, int order) {
  const std::size_t at = json.find("{\"order\": " + std::to_string(order) + ",");
  EXPECT_NE(at, std::string::npos) << json;
  return {JsonNumber(json, "amplitude_deg", at), JsonNumber(json, "phase_deg", at)};
}

// The difference of two angles the short way round, in degrees.
double AngleApart(double a, double b) {
  // 359 and 1 differ by 358, and the smaller of 358 and 2 is 2. A plain difference would fail a
  // phase that was recovered just across 0.
  const double apart = std::fmod(std::fabs(a - b), 360.0);
  return std::min(apart, 360.0 - apart);
}

// Index k holds the harmonic of order k + 1. An amplitude of 0 means that the order is not
// injected and must not be found either. The name becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores.
struct InjectedHarmonics {
  const char* name;
  double amplitude[3];
  double phase[3];
};

// GoogleTest finds this by argument-dependent lookup and shows the name in its messages; without
// it the struct would be printed as raw bytes.
void PrintTo(const InjectedHarmonics& injected, std::ostream* out) {
  *out << injected.name;
}

class LabLinearityRecovery : public LabCommand,
                             public ::testing::WithParamInterface<InjectedHarmonics> {};

TEST_P(LabLinearityRecovery, TheInjectedHarmonicsComeBackAsJsonFigures) {
  const InjectedHarmonics& injected = GetParam();
  std::vector<std::string> arguments{"--virtual", "--magnet-speed", "0.25"};
  // For k = 0 and the first case this adds --h1-amplitude 3.000000 and --h1-phase 120.000000.
  // Orders that are not injected are passed too, as zeros.
  for (int k = 0; k < 3; ++k) {
    const std::string order = "--h" + std::to_string(k + 1);
    arguments.insert(arguments.end(), {order + "-amplitude", std::to_string(injected.amplitude[k]),
                                       order + "-phase", std::to_string(injected.phase[k])});
  }
  arguments.insert(arguments.end(), {"lab", "linearity", "--format", "json"});
  const Result result = Run(arguments);
  ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
  EXPECT_GE(JsonNumber(result.out, "turns"), 2.0);
  EXPECT_EQ(JsonNumber(result.out, "failed"), 0.0);
  // Two turns at the least density the measurement accepts, 32 readouts a turn. At 0.25 turns a
  // second and 20 readouts a second there are 80 a turn, so about 160 are expected.
  EXPECT_GT(JsonNumber(result.out, "samples"), 2 * 32.0);
  EXPECT_EQ(result.out.find("hysteresis_deg"), std::string::npos) << "one direction only";
  for (int k = 0; k < 3; ++k) {
    const HarmonicFound found = JsonHarmonic(result.out, k + 1);
    // The phase of a harmonic that is not there means nothing, so only its amplitude is held down,
    // to a little over half a count (a count is 0.088 degrees).
    if (injected.amplitude[k] == 0.0) {
      EXPECT_LT(found.amplitude, 0.05) << "order " << k + 1;
      continue;
    }
    // The tolerance is relative: 0.15 degrees for an amplitude of 3, but 0.005 for one of 0.1.
    // That is far finer than a single count, so the fit has to average over the readouts.
    EXPECT_NEAR(found.amplitude, injected.amplitude[k], 0.05 * injected.amplitude[k])
        << "order " << k + 1;
    EXPECT_LT(AngleApart(found.phase, injected.phase[k]), 2.0) << "order " << k + 1;
  }
}

// SmallFirst is barely more than one count high, and the last case has all three orders at once,
// so that one leaking into another would show.
INSTANTIATE_TEST_SUITE_P(
    Injected, LabLinearityRecovery,
    ::testing::Values(InjectedHarmonics{"Eccentricity", {3.0, 0, 0}, {120.0, 0, 0}},
                      InjectedHarmonics{"SmallFirst", {0.1, 0, 0}, {300.0, 0, 0}},
                      InjectedHarmonics{"FirstSecondThird", {1.0, 0.5, 0.3}, {30.0, 200.0, 75.0}}),
    [](const ::testing::TestParamInfo<InjectedHarmonics>& run) { return run.param.name; });

// The speed is negative, so the one turn is made backwards. With no error injected, what is left
// is the rounding to counts, which stays below 360 / 4096 = 0.088 degrees.
TEST_F(LabCommand, AnExactChipReadsWithinOneCountAndTheCurveIsWrittenAsCsv) {
  const Result result = Run({"--virtual", "--magnet-speed", "-0.3", "lab", "linearity", "--turns",
                             "1", "--curve", File("curve.csv").string()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string marker = "integral non-linearity (peak-to-peak): ";
  const std::size_t at = result.out.find(marker);
  ASSERT_NE(at, std::string::npos) << result.out;
  EXPECT_LT(std::strtod(result.out.c_str() + at + marker.size(), nullptr), 360.0 / 4096);

  const std::vector<std::string> lines = Lines(ReadBytes(File("curve.csv")));
  // The heading line and at least 32 points, the fewest readouts a turn may have.
  ASSERT_GT(lines.size(), 32u);
  EXPECT_EQ(lines[0], "angle_deg,error_deg");
  // Below every angle of the curve, so the first row passes the order check. Equal angles are
  // allowed in the rows after it.
  double lastAngle = -1.0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const double angle = std::strtod(lines[i].c_str(), nullptr);
    // The first strtod ends at the comma; this one starts just behind it to read the second
    // column.
    const double error = std::strtod(lines[i].c_str() + lines[i].find(',') + 1, nullptr);
    EXPECT_GE(angle, lastAngle) << "sorted by angle: " << lines[i];
    EXPECT_LT(std::fabs(error), 360.0 / 4096) << lines[i];
    lastAngle = angle;
  }
}

// Turned one way and back: the hysteresis is reported, and the band's lag,
// the same at every angle, does not show in it.
TEST_F(LabCommand, BothDirectionsTurnedReportTheHysteresis) {
  // Seven seconds at 0.25 turns a second are 1.75 turns forward, short of the 3 asked, so the run
  // has to go on through the reversal to finish.
  ClockWithEvent reversing = Reversing(clock_, *chip_, 7000);
  runClock_ = &reversing;
  const Result result =
      Run({"--virtual", "--magnet-speed", "0.25", "--h1-amplitude", "1", "--h1-phase", "60",
           "--hysteresis", "8", "lab", "linearity", "--turns", "3", "--format", "json"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("\"both_directions\": true"), std::string::npos) << result.out;
  // Half a count, 0.044 degrees, although the chip was given a hysteresis of 8.
  EXPECT_LT(JsonNumber(result.out, "hysteresis_deg"), 0.5 * 360.0 / 4096);
  const HarmonicFound first = JsonHarmonic(result.out, 1);
  EXPECT_NEAR(first.amplitude, 1.0, 0.05);
  EXPECT_LT(AngleApart(first.phase, 60.0), 2.0);
}

// The default two turns, turned one and a half forward and then back, are
// two turns in one direction: the run goes on until it has them back, and
// measures both directions, rather than ending on the travel after half a
// turn back with one direction only.
TEST_F(LabCommand, TheTurnsAreCountedInOneDirection) {
  // Six seconds at 0.25 turns a second are the one and a half turns forward, which is why about
  // 1.45 rising turns are expected below.
  ClockWithEvent reversing = Reversing(clock_, *chip_, 6000);
  runClock_ = &reversing;
  const Result result =
      Run({"--virtual", "--magnet-speed", "0.25", "lab", "linearity", "--format", "json"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("\"both_directions\": true"), std::string::npos) << result.out;
  EXPECT_GE(JsonNumber(result.out, "turns_falling"), 2.0);
  EXPECT_NEAR(JsonNumber(result.out, "turns_rising"), 1.45, 0.05)
      << "less the readouts near the turn";
}

// Asked both ways, the run measures the turns one way and then as many the
// other, and gives the hysteresis with its noise floor.
TEST_F(LabCommand, BothWaysAskedMeasuresTheTurnsEachWay) {
  // Ten seconds are 2.5 turns, so the first direction has its two turns complete before the magnet
  // reverses.
  ClockWithEvent reversing = Reversing(clock_, *chip_, 10'000);
  runClock_ = &reversing;
  const Result result = Run({"--virtual", "--magnet-speed", "0.25", "--noise", "1", "lab",
                             "linearity", "--directions", "both"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("over 2 turns each way"), std::string::npos) << result.err;
  EXPECT_NE(result.out.find("turns: "), std::string::npos) << result.out;
  // The chip has noise but no injected hysteresis, so the report gives the floor as a bound
  // instead of a figure.
  EXPECT_NE(result.out.find("hysteresis: below the noise floor of "), std::string::npos)
      << result.out;
}

// A run that ends short of its turns exits 1 and says how far it got, also
// when it ends at the most readouts a run takes.
TEST_F(LabCommand, ARunAtTheReadoutLimitIsShortOfItsTurns) {
  // At 20 readouts a second, 100000 readouts take 5000 s, which at 0.01 turns a second is 50
  // turns. The 60 asked would need 120000.
  const Result result = Run({"--virtual", "--magnet-speed", "0.01", "lab", "linearity", "--turns",
                             "60", "--format", "json"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("The run ended at its limit of 100000 readouts, at 50.00 of the "
                            "60.0 turns asked in one direction."),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.out.find("\"stopped_short\": "), std::string::npos) << result.out;
}

// A noise run of a magnet that turns gives no figures: exit 1 with how far
// it moved.
TEST_F(LabCommand, NoiseOfAMagnetThatMovedIsRefused) {
  // The default 200 readouts take 10 s, in which the magnet makes about 2.5 turns. Only the
  // leading "2." is compared, as the exact travel depends on the readouts' times.
  const Result result =
      Run({"--virtual", "--magnet-speed", "0.25", "lab", "noise", "--format", "json"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("The magnet moved 2."), std::string::npos) << result.err;
  EXPECT_NE(result.out.find("\"refusal\": \"magnet_moved\""), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("std_counts"), std::string::npos) << "no figures";
}

// The report says where it was measured: when, on which box, the chip's
// address and the program's version.
TEST_F(LabCommand, TheJsonNamesTheTimeTheBoxTheChipAndTheVersion) {
  // The exit code is not checked: the noise run is refused because the magnet turns, and its
  // report must name these things all the same.
  for (const char* measurement : {"noise", "linearity"}) {
    const Result result =
        Run({"--virtual", "--magnet-speed", "0.25", "lab", measurement, "--format", "json"});
    const std::string& json = result.out;
    // The run's start on the fixture's wall clock, which starts at 12:00.
    EXPECT_NE(json.find("\"time\": \"2026-12-16T12:00:"), std::string::npos) << json;
    EXPECT_NE(json.find("\"box\": \"" + box_->SerialNumber() + "\""), std::string::npos) << json;
    EXPECT_EQ(JsonNumber(json, "address"), chip_->Address()) << json;
    EXPECT_NE(json.find("\"program_version\": \""), std::string::npos) << json;
  }
}

// A still magnet never completes a turn, so it is the stop after 5 s that ends the run. 130 is the
// shell's code for a program ended by Ctrl+C, 128 + 2, and it stands even though the measurement
// is refused too.
TEST_F(LabCommand, AStillMagnetStoppedByCtrlCIsRefusedAsLessThanOneTurn) {
  ClockWithEvent stopping(clock_, clock_.TickCount() + 5000, [this] { stop_ = true; });
  runClock_ = &stopping;
  const Result result = Run({"--virtual", "--magnet-speed", "0", "lab", "linearity"});
  EXPECT_EQ(result.exitCode, 130);
  EXPECT_NE(result.err.find("at least one whole turn is needed"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("interrupted after 0.00 of 2 turns"), std::string::npos) << result.err;
  EXPECT_TRUE(result.out.empty()) << "a refusal prints no figures: " << result.out;
  EXPECT_FALSE(box_->SupplyOn()) << "the supply is left as it was found";
}

// As the Lab window does, a stopped noise run gives the figures of the
// readouts it took, and says it was stopped.
TEST_F(LabCommand, AnInterruptedNoiseRunGivesTheFiguresOfTheReadoutsTaken) {
  ClockWithEvent stopping(clock_, clock_.TickCount() + 5000, [this] { stop_ = true; });
  runClock_ = &stopping;
  const Result result =
      Run({"--virtual", "--magnet-speed", "0", "--noise", "2", "lab", "noise", "--format", "json"});
  EXPECT_EQ(result.exitCode, 130);
  ASSERT_EQ(Lines(result.out).size(), 1u) << result.out;
  const double samples = JsonNumber(result.out, "samples");
  EXPECT_NEAR(samples, 100.0, 2.0) << "5 s of 20 readouts a second";
  // The deviation of 100 samples itself scatters by about 2 / sqrt(200) = 0.14 counts, so 0.5
  // leaves room for chance.
  EXPECT_NEAR(JsonNumber(result.out, "std_counts"), 2.0, 0.5);
  // The number is taken from the JSON figure, so the message and the report must agree on it
  // whether it is 99 or 101.
  EXPECT_NE(result.err.find("interrupted after " + std::to_string(static_cast<int>(samples)) +
                            " of 200 readouts"),
            std::string::npos)
      << result.err;
  EXPECT_FALSE(box_->SupplyOn());
}

// A noise of 3 counts must come back between 2.7 and 3.3. The same band applies in degrees, where
// 3 counts are 0.264.
TEST_F(LabCommand, InjectedNoiseComesBackWithinTenPercentOverTheDefaultRun) {
  for (const double noise : {0.5, 3.0, 10.0}) {
    const Result result = Run({"--virtual", "--magnet-speed", "0", "--noise", std::to_string(noise),
                               "lab", "noise", "--format", "json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(JsonNumber(result.out, "samples"), 200.0);
    EXPECT_EQ(JsonNumber(result.out, "failed"), 0.0);
    EXPECT_NEAR(JsonNumber(result.out, "std_counts"), noise, 0.1 * noise) << result.out;
    EXPECT_NEAR(JsonNumber(result.out, "std_deg"), noise * 360.0 / 4096, 0.1 * noise * 360 / 4096);
    EXPECT_GE(JsonNumber(result.out, "peak_to_peak_counts"), 2 * noise);
    EXPECT_NE(result.out.find("\"mean_counts\": "), std::string::npos);
  }
}

// The three dropped replies use up three of the 50 readouts and are not made good by further ones,
// which leaves 47 samples.
TEST_F(LabCommand, AFailedReadoutIsCountedAndLeftOut) {
  box_->SetSupply(true);
  box_->Faults().replyFault = sim::ReplyFault::Drop;
  box_->Faults().replyFaultCommand = 'V';
  box_->Faults().replyFaultCount = 3;
  const Result result = Run(
      {"--virtual", "--magnet-speed", "0", "lab", "noise", "--count", "50", "--format", "json"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(JsonNumber(result.out, "failed"), 3.0);
  EXPECT_EQ(JsonNumber(result.out, "samples"), 47.0);
  EXPECT_EQ(JsonNumber(result.out, "peak_to_peak_counts"), 0.0) << "an exact chip at rest";
}

// At 1 turn a second there are only 20 readouts a turn, fewer than 32. The second case has a speed
// that gives 80, so that the magnet's distance alone is what refuses it.
TEST_F(LabCommand, RefusalsExitOneWithTheReasonAndWriteNoCurve) {
  struct Case {
    const char* speed;
    sim::MagnetDistance distance;
    const char* code;
    const char* reason;
  };
  for (const Case& c : {Case{"1", sim::MagnetDistance::InRange, "too_few_readouts_per_turn",
                             "at least 32 are needed"},
                        Case{"0.25", sim::MagnetDistance::TooFar, "magnet_not_in_range", "far"}}) {
    // The state is read, changed in one field and set again, so the second case replaces the
    // distance of the first and keeps the rest.
    sim::MagnetState magnet = chip_->Magnet();
    magnet.distance = c.distance;
    chip_->SetMagnet(magnet);
    const std::filesystem::path curve = File(std::string(c.code) + ".csv");
    const Result result = Run({"--virtual", "--magnet-speed", c.speed, "lab", "linearity",
                               "--format", "json", "--curve", curve.string()});
    EXPECT_EQ(result.exitCode, 1) << c.code;
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    EXPECT_NE(result.out.find(std::string("\"refusal\": \"") + c.code), std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find("peak_to_peak_deg"), std::string::npos) << "no figures";
    EXPECT_FALSE(std::filesystem::exists(curve)) << c.code;
  }
}

// The file is checked before the measurement, so a name already taken costs no run, and the old
// content must still be there byte for byte.
TEST_F(LabCommand, AnExistingCurveFileIsRefusedBeforeTheRunAndKept) {
  WriteBytes(File("kept.csv"), "mine");
  const Result result =
      Run({"--virtual", "lab", "linearity", "--curve", File("kept.csv").string()});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("exists already"), std::string::npos) << result.err;
  EXPECT_TRUE(result.out.empty()) << result.out;
  EXPECT_EQ(ReadBytes(File("kept.csv")), "mine");
  EXPECT_TRUE(box_->CommandLog().empty()) << "refused before the box was opened";
}

TEST_F(LabCommand, UsageErrorsExitTwoWithTheReason) {
  struct Case {
    std::vector<std::string> arguments;
    const char* reason;
  };
  // The kinds of mistake: no measurement or an unknown one, a value out of range or not wholly a
  // number, an option of the other measurement, and an option whose value is missing. In the last
  // case --h2-phase takes the word `lab` as its value, which is why the message quotes it.
  const Case cases[] = {
      {{"--virtual", "lab"}, "'noise' or 'linearity'"},
      {{"--virtual", "lab", "drift"}, "'noise' or 'linearity'"},
      {{"--virtual", "lab", "noise", "--count", "1"}, "--count: '1'"},
      {{"--virtual", "lab", "noise", "--turns", "2"}, "takes no option --turns"},
      {{"--virtual", "lab", "noise", "--curve", "x.csv"}, "takes no option --curve"},
      {{"--virtual", "lab", "linearity", "--count", "5"}, "takes no option --count"},
      {{"--virtual", "lab", "linearity", "--turns", "0"}, "--turns: '0'"},
      {{"--virtual", "lab", "linearity", "--curve="}, "--curve needs a file name"},
      {{"--virtual", "lab", "linearity", "--directions", "back"}, "--directions: 'back'"},
      {{"--virtual", "lab", "noise", "--directions", "both"}, "takes no option --directions"},
      {{"--virtual", "--format", "csv", "lab", "noise"}, "text or json"},
      {{"--noise", "2", "lab", "noise"}, "--noise works with --virtual only"},
      {{"--virtual", "--h1-amplitude", "11", "lab", "linearity"}, "--h1-amplitude: '11'"},
      {{"--virtual", "--magnet-speed", "0.5x", "lab", "linearity"}, "--magnet-speed: '0.5x'"},
      {{"--virtual", "--hysteresis", "nan", "lab", "linearity"}, "--hysteresis: 'nan'"},
      {{"--virtual", "--h2-phase", "lab", "noise"}, "--h2-phase: 'lab'"},
  };
  for (const Case& c : cases) {
    const Result result = Run(c.arguments);
    EXPECT_EQ(result.exitCode, 2) << c.reason;
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
  }
  // The log is not cleared between the cases, so one look after the loop covers them all.
  EXPECT_TRUE(box_->CommandLog().empty()) << "nothing was sent";
}

TEST_F(LabCommand, HelpNamesTheBenchOptions) {
  const Result result = Run({"lab", "--help"});
  ASSERT_EQ(result.exitCode, 0);
  for (const char* option : {"--count N", "--turns N", "--directions one|both", "--curve FILE",
                             "--h3-phase", "--noise", "--hysteresis", "--magnet-speed"}) {
    EXPECT_NE(result.out.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace orvexa::testing
