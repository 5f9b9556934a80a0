/*
 * Turns bench options from the command line into settings for simulated chips. The table
 * kBenchOptions gives each option its name, range, unit and a function that finds the field it
 * sets, and both IsBenchOption and ApplyBenchOption look names up there. ApplyBenchOption checks
 * one value and stores it in a VirtualBench; once the options are gathered, ApplyBench puts them
 * onto the chips of a box.
 */
#include "cli/VirtualBench.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "sim/VirtualBox.h"
#include "sim/VirtualChip.h"

namespace orvexa::cli {

namespace {

// The Virtual bench's own limits, so the command line sets what the window can.
constexpr double kMaxAmplitudeDegrees = 10.0;
constexpr double kMaxPhaseDegrees = 360.0;
constexpr double kMaxCounts = 50.0;
constexpr double kMaxSpeedHz = 100.0;

struct BenchOption {
  std::string_view name;
  double min;
  double max;
  std::string_view unit;
  // Returns a pointer into the bench it is given, so it is good only while that bench lives. The
  // call may itself change the bench, which is why it comes after the value has been checked.
  double* (*field)(VirtualBench&);
};

// A row here is enough for an option to be accepted, but kBenchHelp repeats the names and ranges
// as plain text and has to be kept in step by hand.
constexpr std::array<BenchOption, 9> kBenchOptions{{
    {"h1-amplitude", 0.0, kMaxAmplitudeDegrees, "degrees",
     [](VirtualBench& b) { return &b.angleError.harmonics[0].amplitudeDegrees; }},
    {"h1-phase", -kMaxPhaseDegrees, kMaxPhaseDegrees, "degrees",
     [](VirtualBench& b) { return &b.angleError.harmonics[0].phaseDegrees; }},
    {"h2-amplitude", 0.0, kMaxAmplitudeDegrees, "degrees",
     [](VirtualBench& b) { return &b.angleError.harmonics[1].amplitudeDegrees; }},
    {"h2-phase", -kMaxPhaseDegrees, kMaxPhaseDegrees, "degrees",
     [](VirtualBench& b) { return &b.angleError.harmonics[1].phaseDegrees; }},
    {"h3-amplitude", 0.0, kMaxAmplitudeDegrees, "degrees",
     [](VirtualBench& b) { return &b.angleError.harmonics[2].amplitudeDegrees; }},
    {"h3-phase", -kMaxPhaseDegrees, kMaxPhaseDegrees, "degrees",
     [](VirtualBench& b) { return &b.angleError.harmonics[2].phaseDegrees; }},
    {"noise", 0.0, kMaxCounts, "counts", [](VirtualBench& b) { return &b.angleError.noiseCounts; }},
    {"hysteresis", 0.0, kMaxCounts, "counts",
     [](VirtualBench& b) { return &b.angleError.hysteresisCounts; }},
    {"magnet-speed", -kMaxSpeedHz, kMaxSpeedHz, "turns per second",
     [](VirtualBench& b) {
       // An unset optional has no double to point to, so it is given one first; a speed set
       // earlier stays until the caller writes over it.
       b.magnetSpeedHz = b.magnetSpeedHz.value_or(0.0);
       return &*b.magnetSpeedHz;
     }},
}};

const BenchOption* Find(std::string_view name) {
  const auto found = std::find_if(kBenchOptions.begin(), kBenchOptions.end(),
                                  [&](const BenchOption& option) { return option.name == name; });
  return found == kBenchOptions.end() ? nullptr : &*found;
}

// A decimal number as written in C, whatever the locale.
std::optional<double> ParseNumber(std::string_view text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [next, problem] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so the test against `end` refuses "5x".
  // It also accepts "inf" and "nan"; a NaN would slip through the range check, as it compares
  // neither below nor above a limit.
  if (text.empty() || problem != std::errc() || next != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string Number(double value) {
  // The shortest form that reads back as the same double fits in 32 characters, and 10.0 comes out
  // as "10". No terminator is written, so the length comes from `result.ptr`.
  std::array<char, 32> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
  return std::string(text.data(), result.ptr);
}

}  // namespace

const std::string_view kBenchHelp =
    "The virtual box's chip, with --virtual (as the Virtual bench sets it):\n"
    "  --h1-amplitude DEG, --h2-amplitude DEG, --h3-amplitude DEG\n"
    "                     the angle error's harmonics 1 to 3 (0 to 10 degrees):\n"
    "                     error = amplitude x cos(order x angle - phase)\n"
    "  --h1-phase DEG, --h2-phase DEG, --h3-phase DEG  their phases (-360 to 360)\n"
    "  --noise COUNTS     white noise, standard deviation in counts (0 to 50)\n"
    "  --hysteresis COUNTS  the hysteresis band in counts (0 to 50)\n"
    "  --magnet-speed HZ  the magnet turning at HZ turns per second, negative the\n"
    "                     other way (-100 to 100; the demo's magnet turns at 0.25)\n";

bool IsBenchOption(std::string_view name) {
  return Find(name) != nullptr;
}

bool ApplyBenchOption(std::string_view name, std::string_view text, VirtualBench& bench,
                      std::string& error) {
  const BenchOption* option = Find(name);
  if (option == nullptr) {
    error = "unknown option --" + std::string(name);
    return false;
  }
  const std::optional<double> value = ParseNumber(text);
  // Both limits are allowed: 50 counts of noise pass, 50.5 do not. On failure the bench is left as
  // it was.
  if (!value || *value < option->min || *value > option->max) {
    error = "--" + std::string(name) + ": '" + std::string(text) + "' is no number from " +
            Number(option->min) + " to " + Number(option->max) + " " + std::string(option->unit);
    return false;
  }
  *option->field(bench) = *value;
  // Empty() goes by this name rather than by the values, so an option set to 0 still counts as
  // given.
  if (bench.firstOption.empty()) {
    bench.firstOption = std::string(name);
  }
  return true;
}

void ApplyBench(const VirtualBench& bench, sim::VirtualBox& box) {
  if (bench.Empty()) {
    return;
  }
  for (const auto& chip : box.Chips()) {
    // The angle error is passed on whole, even when only the magnet's speed was given.
    chip->SetAngleError(bench.angleError);
    if (bench.magnetSpeedHz) {
      // Read, changed and written back, so that the rest of the magnet's state stays as the chip
      // had it.
      sim::MagnetState magnet = chip->Magnet();
      magnet.speedHz = *bench.magnetSpeedHz;
      chip->SetMagnet(magnet);
    }
  }
}

}  // namespace orvexa::cli
