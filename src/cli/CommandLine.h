#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/VirtualBench.h"
#include "ftdi/SystemDriver.h"

namespace orvexa::cli {

enum class OutputFormat { Text, Csv, Json };

// The options every command takes.
struct CommonOptions {
  std::optional<std::string> box;          // --box SERIAL
  std::optional<std::uint8_t> address;     // --address N
  std::optional<ftdi::DriverKind> driver;  // --driver, else ORVEXA_DRIVER
  bool virtualBox = false;                 // --virtual
  VirtualBench bench;                      // the virtual chip's settings
  OutputFormat format = OutputFormat::Text;
  bool help = false;
};

// A parsed command line: the common options, the command's words (its name,
// a sub-command, operands) and the command's own options by name without
// the dashes ("count" → "5").
struct Invocation {
  CommonOptions common;
  std::vector<std::string> words;
  std::map<std::string, std::string, std::less<>> options;

  std::string_view Command() const { return words.empty() ? std::string_view() : words.front(); }
  // The option's value, when it was given.
  std::optional<std::string> Option(std::string_view name) const;
};

struct ParsedCommandLine {
  Invocation invocation;
  std::string error;  // a usage error, one line; empty when parsed
};

// The options that take a value and belong to one command only.
inline constexpr std::string_view kCommandOptions[] = {
    "count", "interval", "seconds", "audit", "turns", "directions", "curve"};

// Parses the arguments. Options go before or after the command; "--name
// value" and "--name=value" both work; "--" ends the options.
// `environmentDriver` is ORVEXA_DRIVER's value (the option wins over it).
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                                   std::string_view environmentDriver);

// A whole number of decimal digits '0' to '9' no larger than `max`, or
// nothing (a sign, blank, other character or empty text).
std::optional<std::uint32_t> ParseDecimal(std::string_view text, std::uint32_t max);

}  // namespace orvexa::cli
