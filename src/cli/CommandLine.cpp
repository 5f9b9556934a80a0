#include "cli/CommandLine.h"

#include <algorithm>

namespace orvexa::cli {

namespace {

constexpr std::uint32_t kMaxAddress = 127;

// The value of `--name value` or `--name=value` at `arguments[i]`, moving i
// past it; an error text when it is missing.
std::optional<std::string> TakeValue(const std::vector<std::string>& arguments, std::size_t& i,
                                     std::string_view name, std::optional<std::string> inlineValue,
                                     std::string& error) {
  if (inlineValue) {
    return inlineValue;
  }
  if (i + 1 >= arguments.size()) {
    error = "--" + std::string(name) + " needs a value";
    return std::nullopt;
  }
  return arguments[++i];
}

std::optional<ftdi::DriverKind> Driver(std::string_view name, std::string_view source,
                                       std::string& error) {
  const std::optional<ftdi::DriverKind> kind = ftdi::DriverKindNamed(name);
  if (!kind) {
    error =
        std::string(source) + ": unknown driver '" + std::string(name) + "' (use libftdi or d2xx)";
  } else if (!ftdi::DriverBuiltIn(*kind)) {
    error = std::string(source) + ": this build has no " + std::string(name) + " driver";
    return std::nullopt;
  }
  return kind;
}

// Applies one option; false with `error` set when it is unknown or wrong.
bool ApplyOption(std::string_view name, const std::vector<std::string>& arguments, std::size_t& i,
                 std::optional<std::string> inlineValue, Invocation& invocation,
                 std::string& error) {
  CommonOptions& common = invocation.common;
  const auto value = [&]() { return TakeValue(arguments, i, name, inlineValue, error); };
  const auto noValue = [&]() {
    if (inlineValue) {
      error = "--" + std::string(name) + " takes no value";
      return false;
    }
    return true;
  };
  if (name == "help") {
    common.help = true;
    return noValue();
  }
  if (name == "virtual") {
    common.virtualBox = true;
    return noValue();
  }
  if (name == "box") {
    const std::optional<std::string> serial = value();
    common.box = serial;
    return serial.has_value();
  }
  if (name == "address") {
    const std::optional<std::string> text = value();
    if (!text) {
      return false;
    }
    const std::optional<std::uint32_t> address = ParseDecimal(*text, kMaxAddress);
    if (!address) {
      error = "--address: '" + *text + "' is no bus address (0 to 127)";
      return false;
    }
    common.address = static_cast<std::uint8_t>(*address);
    return true;
  }
  if (name == "driver") {
    const std::optional<std::string> text = value();
    if (!text) {
      return false;
    }
    common.driver = Driver(*text, "--driver", error);
    return common.driver.has_value();
  }
  if (name == "format") {
    const std::optional<std::string> text = value();
    if (!text) {
      return false;
    }
    if (*text == "text") {
      common.format = OutputFormat::Text;
    } else if (*text == "csv") {
      common.format = OutputFormat::Csv;
    } else if (*text == "json") {
      common.format = OutputFormat::Json;
    } else {
      error = "--format: unknown format '" + *text + "' (use text, csv or json)";
      return false;
    }
    return true;
  }
  if (IsBenchOption(name)) {
    const std::optional<std::string> text = value();
    return text && ApplyBenchOption(name, *text, common.bench, error);
  }
  if (std::find(std::begin(kCommandOptions), std::end(kCommandOptions), name) !=
      std::end(kCommandOptions)) {
    const std::optional<std::string> text = value();
    if (!text) {
      return false;
    }
    invocation.options[std::string(name)] = *text;
    return true;
  }
  error = "unknown option --" + std::string(name);
  return false;
}

}  // namespace

std::optional<std::string> Invocation::Option(std::string_view name) const {
  const auto found = options.find(name);
  if (found == options.end()) {
    return std::nullopt;
  }
  return found->second;
}

std::optional<std::uint32_t> ParseDecimal(std::string_view text, std::uint32_t max) {
  if (text.empty()) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > max) {
      return std::nullopt;
    }
  }
  return static_cast<std::uint32_t>(value);
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                                   std::string_view environmentDriver) {
  ParsedCommandLine parsed;
  Invocation& invocation = parsed.invocation;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size() && parsed.error.empty(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      invocation.words.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "-h") {
      invocation.common.help = true;
    } else if (argument.rfind("--", 0) != 0) {
      parsed.error = "unknown option " + argument;
    } else {
      const std::size_t equals = argument.find('=');
      const std::string name =
          argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
      std::optional<std::string> inlineValue;
      if (equals != std::string::npos) {
        inlineValue = argument.substr(equals + 1);
      }
      ApplyOption(name, arguments, i, inlineValue, invocation, parsed.error);
    }
  }
  if (parsed.error.empty() && !invocation.common.driver && !environmentDriver.empty()) {
    invocation.common.driver = Driver(environmentDriver, "ORVEXA_DRIVER", parsed.error);
  }
  return parsed;
}

}  // namespace orvexa::cli
