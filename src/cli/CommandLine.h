#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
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
  bool quiet = false;  // --quiet: only data on stdout, only errors on stderr
  bool help = false;
  bool version = false;
  std::optional<std::string> capture;            // --capture FILE: every driver call into FILE
  std::optional<std::uint64_t> captureLimitMiB;  // --capture-limit MIB
  std::optional<std::string> replay;             // --replay FILE: the capture in the box's place
  bool fast = false;  // --fast: on the virtual clock, as fast as the computer goes
};

// A parsed command line: the common options, the command's words (its name,
// a sub-command, operands) and the command's own options by name without
// the dashes ("count" → "5"; a flag such as "force" → "").
struct Invocation {
  // The arguments as given, without the program's name: a capture records
  // them.
  std::vector<std::string> arguments;
  // The names of the options given, without the dashes.
  std::set<std::string, std::less<>> given;
  CommonOptions common;
  std::vector<std::string> words;
  std::map<std::string, std::string, std::less<>> options;

  std::string_view Command() const { return words.empty() ? std::string_view() : words.front(); }
  // The option's value, when it was given.
  std::optional<std::string> Option(std::string_view name) const;
  // Whether the flag was given.
  bool Flag(std::string_view name) const { return options.contains(name); }
};

struct ParsedCommandLine {
  Invocation invocation;
  std::string error;  // a usage error, one line; empty when parsed
};

// An option that belongs to one command or a few; which commands take it is
// the command table's business (CliRun.cpp).
struct CommandOptionSpec {
  std::string_view name;
  bool takesValue;
};

inline constexpr CommandOptionSpec kCommandOptions[] = {
    {"count", true},      {"interval", true}, {"seconds", true}, {"audit", true},  {"turns", true},
    {"directions", true}, {"curve", true},    {"force", false},  {"check", false},
};

// Parses the arguments. Options go before or after the command; "--name
// value" and "--name=value" both work; "--" ends the options; a word such
// as "-1" is an operand (a negative number), not an option. Each option may
// be given once.
// `environmentDriver` is ORVEXA_DRIVER's value (the option wins over it; the
// virtual box ignores it).
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                                   std::string_view environmentDriver);

// The driver the options ask for, as --version and a capture's header name
// it: "replay", "virtual", "libftdi" or "d2xx".
std::string DriverName(const CommonOptions& common);

// A whole number of decimal digits '0' to '9' no larger than `max`, or
// nothing (a sign, blank, other character or empty text).
std::optional<std::uint32_t> ParseDecimal(std::string_view text, std::uint32_t max);

}  // namespace orvexa::cli
