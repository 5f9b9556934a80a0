/*
 * Turns the arguments into an Invocation or a single error line. Parser walks the arguments once,
 * sorting them into words and options, and looks each option up among the common options, the
 * command options and the virtual bench's options. Common options are checked and stored by their
 * table entry, while command options are kept as text for the command to interpret.
 * ParseCommandLine then refuses combinations that contradict each other, and only after that
 * consults the environment's driver. The first error found ends the work, so later mistakes stay
 * unreported.
 */
#include "cli/CommandLine.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/PathText.h"

namespace orvexa::cli {

namespace {

constexpr std::uint32_t kMaxAddress = 127;
// A capture's size limit: room for a few seconds at the least, and no more
// than a disk of today takes.
constexpr std::uint32_t kMinCaptureLimitMiB = 1;
// 1,048,576 MiB, which is 1 TiB.
constexpr std::uint32_t kMaxCaptureLimitMiB = 1U << 20;

// The file an option names; false with `error` set when the name is empty.
bool FileName(std::string_view value, std::string_view option, std::optional<std::string>& file,
              std::string& error) {
  if (value.empty()) {
    error = "--" + std::string(option) + " needs a file name";
    return false;
  }
  file = std::string(value);
  return true;
}

// Whether two names lead to one file, whether or not it exists yet.
bool SameFile(const std::string& a, const std::string& b) {
  const std::filesystem::path first = platform::PathFromText(a);
  const std::filesystem::path second = platform::PathFromText(b);
  std::error_code error;
  // Asks the file system, so two different names linked to one existing file match. With an error
  // code passed in, a missing file yields false instead of an exception.
  if (std::filesystem::equivalent(first, second, error)) {
    return true;
  }
  // A file still to be created has no identity to compare, so the paths are compared instead, with
  // the part that exists resolved.
  const std::filesystem::path firstFull = std::filesystem::weakly_canonical(first, error);
  if (error) {
    return first == second;
  }
  const std::filesystem::path secondFull = std::filesystem::weakly_canonical(second, error);
  // When a path cannot be resolved, the names are compared as given.
  return error ? first == second : firstFull == secondFull;
}

// `source` opens the message, so the user learns whether the option or the environment variable
// was wrong. An empty result always comes with `error` set, both for an unknown name and for a
// driver left out of this build.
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

// An option every command takes: `apply` sets it from its value (empty for
// a flag), or sets `error` and returns false.
struct CommonOptionSpec {
  std::string_view name;
  bool takesValue;
  // A plain function pointer, so the table's lambdas can capture nothing and work only on their
  // parameters.
  bool (*apply)(std::string_view value, CommonOptions& common, std::string& error);
};

// Keep the size equal to the number of entries: a spare slot would have an empty name and a null
// `apply`. The flags' lambdas return the value they have just assigned, which is true.
constexpr std::array<CommonOptionSpec, 12> kCommonOptions{{
    {"help", false,
     [](std::string_view, CommonOptions& common, std::string&) { return common.help = true; }},
    {"version", false,
     [](std::string_view, CommonOptions& common, std::string&) { return common.version = true; }},
    {"quiet", false,
     [](std::string_view, CommonOptions& common, std::string&) { return common.quiet = true; }},
    {"virtual", false,
     [](std::string_view, CommonOptions& common, std::string&) {
       return common.virtualBox = true;
     }},
    {"box", true,
     [](std::string_view value, CommonOptions& common, std::string&) {
       common.box = std::string(value);
       return true;
     }},
    {"address", true,
     [](std::string_view value, CommonOptions& common, std::string& error) {
       const std::optional<std::uint32_t> address = ParseDecimal(value, kMaxAddress);
       if (!address) {
         error = "--address: '" + std::string(value) + "' is no bus address (0 to 127)";
         return false;
       }
       // The limit of 127 in ParseDecimal makes this narrowing lossless.
       common.address = static_cast<std::uint8_t>(*address);
       return true;
     }},
    {"driver", true,
     [](std::string_view value, CommonOptions& common, std::string& error) {
       common.driver = Driver(value, "--driver", error);
       // Driver has set `error` whenever the result is empty, so the two agree.
       return common.driver.has_value();
     }},
    {"format", true,
     [](std::string_view value, CommonOptions& common, std::string& error) {
       if (value == "text") {
         common.format = OutputFormat::Text;
       } else if (value == "csv") {
         common.format = OutputFormat::Csv;
       } else if (value == "json") {
         common.format = OutputFormat::Json;
       } else {
         error = "--format: unknown format '" + std::string(value) + "' (use text, csv or json)";
         return false;
       }
       return true;
     }},
    {"capture", true,
     [](std::string_view value, CommonOptions& common, std::string& error) {
       return FileName(value, "capture", common.capture, error);
     }},
    {"capture-limit", true,
     [](std::string_view value, CommonOptions& common, std::string& error) {
       const std::optional<std::uint32_t> mib = ParseDecimal(value, kMaxCaptureLimitMiB);
       // ParseDecimal checks only the upper limit, so 0 has to be refused here.
       if (!mib || *mib < kMinCaptureLimitMiB) {
         error = "--capture-limit: '" + std::string(value) + "' is no size in MiB (" +
                 std::to_string(kMinCaptureLimitMiB) + " to " +
                 std::to_string(kMaxCaptureLimitMiB) + ")";
         return false;
       }
       common.captureLimitMiB = *mib;
       return true;
     }},
    {"replay", true,
     [](std::string_view value, CommonOptions& common, std::string& error) {
       return FileName(value, "replay", common.replay, error);
     }},
    {"fast", false,
     [](std::string_view, CommonOptions& common, std::string&) { return common.fast = true; }},
}};

const CommonOptionSpec* FindCommon(std::string_view name) {
  const auto found = std::find_if(kCommonOptions.begin(), kCommonOptions.end(),
                                  [&](const CommonOptionSpec& spec) { return spec.name == name; });
  // Points into a constant table, so the result stays valid for the whole run.
  return found == kCommonOptions.end() ? nullptr : &*found;
}

const CommandOptionSpec* FindCommandOption(std::string_view name) {
  const auto found = std::find_if(std::begin(kCommandOptions), std::end(kCommandOptions),
                                  [&](const CommandOptionSpec& spec) { return spec.name == name; });
  return found == std::end(kCommandOptions) ? nullptr : &*found;
}

// The parse of one command line, option by option.
class Parser {
 public:
  // Keeps references to both, so they must outlive the parser; results go straight into `parsed`.
  Parser(const std::vector<std::string>& arguments, ParsedCommandLine& parsed)
      : arguments_(arguments), parsed_(parsed) {}

  void Run() {
    bool optionsEnded = false;
    // The error is tested before each argument, so the first one stays in place and nothing after
    // it is applied.
    for (i_ = 0; i_ < arguments_.size() && parsed_.error.empty(); ++i_) {
      const std::string& argument = arguments_[i_];
      // After "--" even "--force" is a word. A lone "-" is always one, being too short for an
      // option.
      if (optionsEnded || !IsOption(argument)) {
        parsed_.invocation.words.push_back(argument);
      } else if (argument == "--") {
        optionsEnded = true;
      } else if (argument == "-h") {
        // Shares the name "help" with the long form, so "-h --help" counts as the same option
        // given twice.
        Apply("help", std::nullopt, "-h");
      } else if (!argument.starts_with("--")) {
        parsed_.error = "unknown option " + argument;
      } else {
        const std::size_t equals = argument.find('=');
        std::optional<std::string> inlineValue;
        if (equals != std::string::npos) {
          inlineValue = argument.substr(equals + 1);
        }
        // For "--count=5" the '=' is at index 7, so 5 characters from index 2 give "count" and the
        // rest gives "5". Only the first '=' splits, so a value may contain more of them.
        const std::string name =
            argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        Apply(name, inlineValue, "--" + name);
      }
    }
  }

  bool DriverGiven() const { return seen_.contains("driver"); }
  const std::set<std::string, std::less<>>& Given() const { return seen_; }

 private:
  // "-1" is a negative number for a command to refuse, not an option.
  static bool IsOption(const std::string& argument) {
    return argument.size() >= 2 && argument[0] == '-' &&
           !(argument[1] >= '0' && argument[1] <= '9');
  }

  // `shown` is the option as the user wrote it, for the messages.
  void Apply(const std::string& name, const std::optional<std::string>& inlineValue,
             const std::string& shown) {
    std::string& error = parsed_.error;
    const CommonOptionSpec* common = FindCommon(name);
    const CommandOptionSpec* command = FindCommandOption(name);
    const bool bench = IsBenchOption(name);
    // Unknown names are refused before they reach `seen_`, so the set of given options holds known
    // names only.
    if (common == nullptr && command == nullptr && !bench) {
      error = "unknown option " + shown;
      return;
    }
    // Given twice, which one was meant cannot be known.
    if (!seen_.insert(name).second) {
      error = shown + " is given more than once";
      return;
    }
    // An option found in neither table is a bench option here, and those take a value.
    const bool takesValue =
        common != nullptr ? common->takesValue : command == nullptr || command->takesValue;
    std::string value;
    if (!takesValue) {
      if (inlineValue) {
        error = shown + " takes no value";
        return;
      }
    } else if (inlineValue) {
      value = *inlineValue;
    } else if (i_ + 1 < arguments_.size()) {
      // The next argument is taken whatever it looks like: "--box --quiet" names a box "--quiet".
      // Advancing `i_` keeps Run from reading the value again as an argument of its own.
      value = arguments_[++i_];
    } else {
      error = shown + " needs a value";
      return;
    }
    if (common != nullptr) {
      // The returned bool can be ignored, because each entry that returns false has also set
      // `error`, which stops Run.
      common->apply(value, parsed_.invocation.common, error);
    } else if (bench) {
      ApplyBenchOption(name, value, parsed_.invocation.common.bench, error);
    } else {
      // A flag is stored with an empty value; its presence as a key is what Flag tests.
      parsed_.invocation.options[name] = value;
    }
  }

  const std::vector<std::string>& arguments_;
  ParsedCommandLine& parsed_;
  // A member rather than a local of Run, since Apply moves it past a value it consumes.
  std::size_t i_ = 0;
  std::set<std::string, std::less<>> seen_;
};

}  // namespace

std::optional<std::string> Invocation::Option(std::string_view name) const {
  const auto found = options.find(name);
  if (found == options.end()) {
    return std::nullopt;
  }
  return found->second;
}

std::string DriverName(const CommonOptions& common) {
  if (common.replay) {
    return "replay";
  }
  if (common.virtualBox) {
    return "virtual";
  }
  // With no driver chosen by option or environment, the build's default is named.
  return common.driver.value_or(ftdi::DefaultDriverKind()) == ftdi::DriverKind::D2xx ? "d2xx"
                                                                                     : "libftdi";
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
    // Checking after every digit keeps the value at or below a 32-bit `max` before the next
    // multiplication, so the 64-bit sum cannot overflow. With `max` 127, "128" goes 1, 12, 128 and
    // is refused; "007" is accepted as 7.
    if (value > max) {
      return std::nullopt;
    }
  }
  return static_cast<std::uint32_t>(value);
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                                   std::string_view environmentDriver) {
  ParsedCommandLine parsed;
  parsed.invocation.arguments = arguments;
  Parser parser(arguments, parsed);
  parser.Run();
  // Filled in before the error check, so a failed parse also reports the options read up to that
  // point.
  parsed.invocation.given = parser.Given();
  CommonOptions& common = parsed.invocation.common;
  if (!parsed.error.empty()) {
    return parsed;
  }
  // Replaying, no box is reached, nor a driver looked for.
  const bool replays = common.replay || parsed.invocation.Command() == "replay";
  // Tests what was typed, not `common.driver`, so a driver named in the environment never
  // conflicts with --virtual.
  if (common.virtualBox && parser.DriverGiven()) {
    parsed.error = "--driver does not go with --virtual (the virtual box needs no driver)";
  } else if (common.replay && common.virtualBox) {
    parsed.error = "--replay does not go with --virtual (the capture answers in the box's place)";
  } else if (common.replay && parser.DriverGiven()) {
    parsed.error = "--replay does not go with --driver (a replay talks to no driver)";
  } else if (common.replay && common.capture && SameFile(*common.replay, *common.capture)) {
    parsed.error = "--capture and --replay name the same file";
  } else if (common.captureLimitMiB && !common.capture) {
    parsed.error = "--capture-limit works with --capture only";
  } else if (common.fast && !replays && !common.virtualBox) {
    // The "replay" command passes as well as the --replay option, because `replays` covers both.
    parsed.error = "--fast works with --replay or --virtual only (a box answers in real time)";
  } else if (!common.virtualBox && !replays && !common.driver && !environmentDriver.empty()) {
    // Reached only when a real driver is needed and none was given, so a bad value in the
    // environment does not disturb a virtual run, a replay or an explicit --driver.
    common.driver = Driver(environmentDriver, "ORVEXA_DRIVER", parsed.error);
  }
  return parsed;
}

}  // namespace orvexa::cli
