#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sim/AngleError.h"

namespace orvexa::sim {
class VirtualBox;
}

namespace orvexa::cli {

// What --virtual sets on the virtual box's chips, as the Virtual bench does:
// the angle error and the magnet's speed. Unset: the demo's chip as it is.
struct VirtualBench {
  sim::AngleError angleError;
  std::optional<double> magnetSpeedHz;
  // The first bench option given, for the message when --virtual is not.
  std::string firstOption;

  bool Empty() const { return firstOption.empty(); }
};

// Whether `name` (without the dashes) is a bench option.
bool IsBenchOption(std::string_view name);
// Sets the bench option `name` from `text`; false with `error` set when the
// text is no number in the option's range.
bool ApplyBenchOption(std::string_view name, std::string_view text, VirtualBench& bench,
                      std::string& error);
// Puts the settings onto every chip of `box`.
void ApplyBench(const VirtualBench& bench, sim::VirtualBox& box);

// The bench options for --help.
extern const std::string_view kBenchHelp;

}  // namespace orvexa::cli
