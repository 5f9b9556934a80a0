// The lab's two measurements from the command line: noise at rest and
// linearity at constant speed, on readouts paced as the window's poll cycle.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "analysis/HysteresisFloor.h"
#include "analysis/LabReport.h"
#include "analysis/LinearityMeasurement.h"
#include "analysis/NoiseMeasurement.h"
#include "analysis/TimedReadout.h"
#include "cli/Commands.h"
#include "platform/AtomicFile.h"
#include "platform/IsoTime.h"
#include "platform/PathText.h"

namespace orvexa::cli {

namespace {

// 20 readouts a second, as the window reads the chip.
constexpr std::uint32_t kReadoutIntervalMs = 50;
// The limits handed to ParseDecimal for --count and --turns; the usage texts in NoiseRun and
// LinearityRun spell the same numbers out and must change with them.
constexpr std::uint32_t kMaxNoiseCount = 100'000;
constexpr std::uint32_t kMaxTurns = 1000;

// Takes the number of decimals at run time through the * in the format, so Fixed(12.3456, 2) gives
// 12.35. Text longer than the buffer would be cut off by snprintf, not written past its end.
std::string Fixed(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Feeds `measurement` a readout every 50 ms until it is complete or the run
// is asked to end.
template <typename Measurement>
void Measure(CommandContext& context, Session& session, Measurement& measurement) {
  platform::Clock& clock = context.Environment().clock;
  const std::uint32_t start = clock.TickCount();
  for (std::uint64_t n = 0; !measurement.Complete() && !context.Interrupted(); ++n) {
    // Each readout is due at a multiple of 50 ms from the start, not 50 ms after the last one, so
    // delays do not add up: readout 3 is due at 150 ms. When the first readout has taken 70 ms,
    // the next is overdue and follows at once, until the schedule is caught up.
    const std::uint64_t due = n * kReadoutIntervalMs;
    // The time left is worked out anew after each sleep, so a sleep that ends early is followed by
    // another. In the body `now` is below `due`, which keeps the unsigned difference from
    // wrapping.
    for (std::uint64_t now = clock.TickCount() - start; now < due && !context.Interrupted();
         now = clock.TickCount() - start) {
      clock.Sleep(static_cast<std::uint32_t>(due - now));
    }
    // An interruption during the wait must not add a last readout ahead of its time.
    if (!context.Interrupted()) {
      measurement.Add(analysis::TakeReadout(session.Link()));
    }
  }
}

// Where the run is measured: now, on the session's box and chip.
analysis::Provenance RunProvenance(CommandContext& context, Session& session) {
  // The clock function is tested before it is called; without one the run still gets its
  // provenance, with an empty time text.
  const auto& now = context.Environment().epochMsNow;
  analysis::Provenance provenance =
      analysis::ProvenanceOfRun(now ? platform::IsoUtcText(now()) : "");
  provenance.boxSerial = session.BoxSerial();
  provenance.chipAddress = session.Link().State().ChipAddress;
  return provenance;
}

// The error curve's file, refused up front when something is there already:
// a minute's run must not end in a question or in a file lost.
int CheckCurveFile(CommandContext& context, const std::string& fileName) {
  if (fileName.empty()) {
    return context.Usage("--curve needs a file name");
  }
  std::error_code error;
  // symlink_status does not follow a link, so a link whose target is gone also counts as something
  // there.
  const auto status = std::filesystem::symlink_status(platform::PathFromText(fileName), error);
  if (std::filesystem::exists(status)) {
    return context.Fail(kExitFailed, fileName + " exists already; not overwritten");
  }
  return kExitSuccess;
}

void PrintNoise(std::ostream& out, const analysis::NoiseResult& result) {
  out << "readouts: " << result.samples << " (" << result.failed << " failed)\n"
      << "mean: " << Fixed(result.meanCounts, 2) << " counts (" << Fixed(result.meanDegrees, 3)
      << "°)\n"
      << "standard deviation: " << Fixed(result.stdCounts, 3) << " counts ("
      << Fixed(result.stdDegrees, 4) << "°)\n"
      << "peak-to-peak: " << result.peakToPeakCounts << " counts ("
      << Fixed(result.peakToPeakDegrees, 3) << "°)\n"
      << "magnet: " << analysis::MagnetVerdict(result.magnet) << '\n';
}

void PrintLinearity(std::ostream& out, const analysis::LinearityResult& result) {
  out << "readouts: " << result.samples << " (" << result.failed << " failed)\n"
      << "turns: " << Fixed(result.turns, 2) << (result.bothDirections ? " (both directions)" : "")
      << " at " << Fixed(result.speedTurnsPerSecond, 3) << " turns/s, "
      << Fixed(result.readoutsPerTurn, 1) << " readouts a turn\n"
      << "integral non-linearity (peak-to-peak): " << Fixed(result.peakToPeakDegrees, 3) << "°\n"
      << "error curve peak-to-peak: " << Fixed(result.curvePeakToPeakDegrees, 3) << "°\n";
  // Both values are needed for the text, which sets the hysteresis against its floor; with either
  // absent the line is left out.
  if (result.hysteresisDegrees && result.hysteresisFloorDegrees) {
    out << "hysteresis: "
        << analysis::HysteresisText(*result.hysteresisDegrees, *result.hysteresisFloorDegrees)
        << '\n';
  }
  out << "harmonics (amplitude, phase):\n";
  for (const analysis::Harmonic& harmonic : result.harmonics) {
    out << "  " << harmonic.order << ": " << Fixed(harmonic.amplitudeDegrees, 3) << "°  "
        << Fixed(harmonic.phaseDegrees, 1) << "°\n";
  }
  out << "magnet: " << analysis::MagnetVerdict(result.magnet) << '\n';
}

int NoiseRun(CommandContext& context) {
  std::uint32_t count = analysis::NoiseMeasurement::kDefaultCount;
  if (const auto text = context.Args().Option("count")) {
    const auto value = ParseDecimal(*text, kMaxNoiseCount);
    // Text that ParseDecimal does not accept and the counts 0 and 1 end in the same usage error,
    // before the chip is opened.
    if (!value || *value < 2) {
      return context.Usage("--count: '" + *text + "' is no count of readouts (2 to 100000)");
    }
    count = *value;
  }
  int exitCode = kExitSuccess;
  std::unique_ptr<Session> session = context.OpenChip(exitCode);
  if (!session) {
    return exitCode;
  }
  context.Note("measuring the noise at rest over " + std::to_string(count) +
               " readouts; keep the magnet still");
  // Taken before the first readout, so the time recorded is that of the start of the run and not
  // of its end.
  const analysis::Provenance provenance = RunProvenance(context, *session);
  analysis::NoiseMeasurement measurement(static_cast<int>(count));
  Measure(context, *session, measurement);
  // Interrupted: the figures of the readouts taken, as the window shows them.
  analysis::NoiseResult result = measurement.Result();
  result.provenance = provenance;
  // JSON is printed for a refused result too, so a program reading it gets an object either way;
  // the text form prints no figures then.
  if (context.Format() == OutputFormat::Json) {
    context.PrintJson(analysis::NoiseJson(result));
  } else if (!result.Refused()) {
    PrintNoise(context.Out(), result);
  }
  // The exit code Fail returns is dropped here, since an interruption decides the code first: a
  // run both refused and interrupted before its end tells the reason and then ends as interrupted.
  if (result.Refused()) {
    context.Fail(kExitFailed, result.refusalReason);
  }
  // An interruption after the last readout changes nothing: the measurement is complete and its
  // result counts.
  if (!measurement.Complete() && context.Interrupted()) {
    return context.Interruption(" after " + std::to_string(measurement.Taken()) + " of " +
                                std::to_string(count) + " readouts; the figures are of those");
  }
  return result.Refused() ? kExitFailed : kExitSuccess;
}

int LinearityRun(CommandContext& context) {
  std::uint32_t turns = static_cast<std::uint32_t>(analysis::LinearityMeasurement::kDefaultTurns);
  if (const auto text = context.Args().Option("turns")) {
    const auto value = ParseDecimal(*text, kMaxTurns);
    if (!value || *value < 1) {
      return context.Usage("--turns: '" + *text + "' is no number of whole turns (1 to 1000)");
    }
    turns = *value;
  }
  analysis::Directions directions = analysis::Directions::OneWay;
  if (const auto text = context.Args().Option("directions")) {
    if (*text != "one" && *text != "both") {
      return context.Usage("--directions: '" + *text + "' is neither 'one' nor 'both'");
    }
    directions = *text == "both" ? analysis::Directions::BothWays : analysis::Directions::OneWay;
  }
  const std::optional<std::string> curveFile = context.Args().Option("curve");
  if (curveFile) {
    if (const int refused = CheckCurveFile(context, *curveFile); refused != kExitSuccess) {
      return refused;
    }
  }
  int exitCode = kExitSuccess;
  std::unique_ptr<Session> session = context.OpenChip(exitCode);
  if (!session) {
    return exitCode;
  }
  context.Note("measuring the linearity over " + std::to_string(turns) +
               (directions == analysis::Directions::BothWays ? " turns each way" : " turns") +
               "; turn the magnet steadily");
  const analysis::Provenance provenance = RunProvenance(context, *session);
  analysis::LinearityMeasurement measurement(turns, directions);
  Measure(context, *session, measurement);
  analysis::LinearityResult result = measurement.Result();
  result.provenance = provenance;
  if (context.Format() == OutputFormat::Json) {
    context.PrintJson(analysis::LinearityJson(result));
  } else if (!result.Refused()) {
    PrintLinearity(context.Out(), result);
  }
  if (result.Refused()) {
    context.Fail(kExitFailed, result.refusalReason);
  }
  if (!measurement.Complete() && context.Interrupted()) {
    return context.Interruption(" after " + Fixed(result.turns, 2) + " of " +
                                std::to_string(turns) +
                                " turns; the figures are of those, no curve was written");
  }
  if (result.Refused()) {
    return kExitFailed;
  }
  // The figures were printed above, but a run that stopped short still fails and writes no curve.
  if (!result.stoppedShort.empty()) {
    return context.Fail(kExitFailed, result.stoppedShort);
  }
  // Reached only by a run that was neither refused, nor stopped short, nor cut off by an
  // interruption, so no curve is written from part of a run. WriteFileAtomically gives back an
  // error text, empty when it succeeded.
  if (curveFile) {
    const std::string error = platform::WriteFileAtomically(platform::PathFromText(*curveFile),
                                                            analysis::ErrorCurveCsv(result));
    if (!error.empty()) {
      return context.Fail(kExitFailed, error);
    }
  }
  return kExitSuccess;
}

}  // namespace

int LabCommand(CommandContext& context) {
  const std::vector<std::string>& words = context.Args().words;
  // words[0] is the command's own name, so exactly one operand is allowed.
  if (words.size() != 2 || (words[1] != "noise" && words[1] != "linearity")) {
    return context.Usage("lab takes 'noise' or 'linearity'");
  }
  const bool noise = words[1] == "noise";
  const Invocation& args = context.Args();
  // An option that belongs to the other measurement is refused instead of ignored: 'lab noise
  // --turns 5' ends in a usage error naming --turns.
  for (const std::string_view option : noise ? std::vector<std::string_view>{"turns", "directions",
                                                                            "curve"}
                                             : std::vector<std::string_view>{"count"}) {
    if (args.Option(option)) {
      return context.Usage("lab " + words[1] + " takes no option --" + std::string(option));
    }
  }
  // Refused before a chip is opened; NoiseRun and LinearityRun would treat every format but JSON
  // as text.
  if (context.Format() == OutputFormat::Csv) {
    return context.Usage("lab prints text or json; --curve writes the error curve as CSV");
  }
  return noise ? NoiseRun(context) : LinearityRun(context);
}

}  // namespace orvexa::cli
