/*
 * Turns argv and two environment variables into a ProgramOptions or an exit code. Collect first
 * strips the known options from argv and keeps their raw text; Apply then checks them against one
 * another, once all of them are known. Errors travel as text, an empty string meaning success, and
 * TakeProgramOptions alone prints them. The environment comes in as a parameter, so the checks
 * themselves do not read it.
 */
#include "app/ProgramOptions.h"

#include <cstdlib>
#include <iostream>
#include <string_view>
#include <system_error>

#include "platform/PathText.h"

namespace orvexa::app {

namespace {

constexpr int kUsageError = 2;
constexpr char kVirtualTimeVariable[] = "ORVEXA_VIRTUAL_TIME";

// The driver a name asks for, or an error text.
std::optional<ftdi::DriverKind> ParseDriver(std::string_view name, const std::string& source,
                                            std::string& error) {
  const std::optional<ftdi::DriverKind> kind = ftdi::DriverKindNamed(name);
  // An unknown name leaves `kind` empty, so the last return gives nothing too. A known driver that
  // is not built in needs its own return, because `kind` holds a value there.
  if (!kind) {
    error = source + ": unknown driver '" + std::string(name) + "' (use libftdi or d2xx)";
  } else if (!ftdi::DriverBuiltIn(*kind)) {
    error = source + ": this build of the program has no " + std::string(name) + " driver";
    return std::nullopt;
  }
  return kind;
}

// Whether two paths name one file: the same file where both exist, else the
// same path once made absolute.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  // This compares the files themselves, so two links to one file match. A missing file comes back
  // as false through `error`, without an exception, and the names decide: in /tmp, "a.cap" and
  // "./a.cap" both become /tmp/a.cap.
  std::error_code error;
  if (std::filesystem::equivalent(a, b, error)) {
    return true;
  }
  // Made absolute first: a relative path none of whose folders exist comes
  // back from weakly_canonical as it went in, "./" and all.
  const auto canonical = [&error](const std::filesystem::path& path) {
    return std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
  };
  return canonical(a) == canonical(b);
}

// Whether argument `i` is the option `name` ("--name VALUE" or
// "--name=VALUE"); its value, or an error when it has none, is then taken,
// `i` moved past a separate value.
bool TakeValue(int argc, char** argv, int& i, std::string_view name, std::string_view valueName,
               std::optional<std::string>& value, std::string& error) {
  const std::string_view argument = argv[i];
  if (argument == name) {
    // A missing value still counts as taken, so the caller neither tries the argument as another
    // option nor leaves it in argv.
    if (i + 1 >= argc) {
      error = std::string(name) + " needs " + std::string(valueName);
    } else {
      // The next argument is the value whatever it looks like: "--capture --fast" names a file
      // "--fast". Moving the caller's `i` keeps the value from being read again as an argument.
      value = argv[++i];
    }
    return true;
  }
  // The longer size makes the index of '=' valid. "--driver=d2xx" gives "d2xx", "--driver=" gives
  // an empty value, and "--drivers=d2xx" is not this option.
  if (argument.size() > name.size() && argument.substr(0, name.size()) == name &&
      argument[name.size()] == '=') {
    value = std::string(argument.substr(name.size() + 1));
    return true;
  }
  return false;
}

// The options' values as given, before they are checked together.
struct GivenOptions {
  bool help = false;
  bool fast = false;
  // An optional tells an option that was not given from one given with an empty value, which Apply
  // rejects for the two files. An option given twice keeps its last value.
  std::optional<std::string> driver;
  std::optional<std::string> capture;
  std::optional<std::string> replay;
};

std::string Collect(int& argc, char** argv, GivenOptions& given) {
  std::string error;
  // argv is packed in place: `kept` is the next free slot and starts after the program's name.
  // From "prog --fast -style x" remains "prog -style x", with argc 3.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      given.help = true;
    } else if (argument == "--fast") {
      given.fast = true;
    } else if (!TakeValue(argc, argv, i, "--driver", "a value: libftdi or d2xx", given.driver,
                          error) &&
               !TakeValue(argc, argv, i, "--capture", "a file to write", given.capture, error) &&
               !TakeValue(argc, argv, i, "--replay", "a capture file to replay", given.replay,
                          error)) {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  // argv must still end in a null pointer after it has become shorter.
  argv[argc] = nullptr;
  return error;
}

// The options checked together; an error text or empty.
std::string Apply(const GivenOptions& given, const ProgramEnvironment& environment,
                  ProgramOptions& options) {
  std::string error;
  if (given.replay) {
    // An empty path would make Replaying() false, and the program would go on to a real or virtual
    // box although a replay was asked for.
    if (given.replay->empty()) {
      return "--replay needs a capture file to replay";
    }
    options.replayFile = platform::PathFromText(*given.replay);
    if (given.driver) {
      return "--replay runs the program on a capture instead of a driver: not with --driver";
    }
  } else if (given.fast) {
    return "--fast replays a capture on the program's own clock: it needs --replay FILE";
  }
  if (given.capture) {
    // An empty captureFile means no capture further on, so it would be dropped without a word.
    if (given.capture->empty()) {
      return "--capture needs a file to write";
    }
    options.captureFile = platform::PathFromText(*given.capture);
    if (given.replay && SameFile(options.captureFile, options.replayFile)) {
      return "--capture would write over the capture --replay reads: choose another file";
    }
  }
  // The variable counts only without --driver and without a replay, and an empty one counts as
  // unset. A driver name left in the environment therefore cannot make a replay fail.
  if (given.driver) {
    options.driver = ParseDriver(*given.driver, "--driver", error);
  } else if (!given.replay && environment.driver != nullptr && *environment.driver != '\0') {
    options.driver = ParseDriver(environment.driver, ftdi::kDriverVariable, error);
  }
  // Only the exact text "1" counts; "true" or "01" leaves the steady clock in use.
  const bool virtualTime =
      environment.virtualTime != nullptr && std::string_view(environment.virtualTime) == "1";
  // The variable without a replay is simply ignored, whereas --fast without one was refused above.
  options.fast = given.replay && (given.fast || virtualTime);
  return error;
}

}  // namespace

// The pointers are getenv's own, null for an unset variable. They are not copies, so use them
// before the environment is changed.
ProgramEnvironment ProgramEnvironment::Read() {
  return {std::getenv(ftdi::kDriverVariable), std::getenv(kVirtualTimeVariable)};
}

std::optional<int> TakeProgramOptions(int& argc, char** argv, const ProgramEnvironment& environment,
                                      const std::string& usage, ProgramOptions& options) {
  const std::string program = argc > 0 ? argv[0] : "orvexa-interface";
  GivenOptions given;
  std::string error = Collect(argc, argv, given);
  // Help comes before the error: "--help --replay" prints the usage and ends with 0, although
  // --replay lacks its file.
  if (given.help) {
    std::cout << usage;
    return 0;
  }
  if (error.empty()) {
    error = Apply(given, environment, options);
  }
  if (!error.empty()) {
    std::cerr << program << ": " << error << "\nTry '" << program << " --help'.\n";
    return kUsageError;
  }
  return std::nullopt;
}

std::string ProgramOptionHelp() {
  // Worked out here and not asked of DefaultDriverKind, so the two must agree for the help text to
  // be true.
  const std::string fallback = ftdi::DriverBuiltIn(ftdi::DriverKind::LibFtdi) ? "libftdi" : "d2xx";
  return "  --driver libftdi  talk to the box through libftdi1 on libusb (not on Windows):\n"
         "                    it opens the box even while the kernel's ftdi_sio driver\n"
         "                    holds it\n"
         "  --driver d2xx     talk to the box through the FTDI vendor's D2XX library; on\n"
         "                    Linux only where ftdi_sio has been unloaded or unbound\n"
         "  --capture FILE    write every exchange with the box to FILE from the start,\n"
         "                    for someone else to replay (the Chart window's \"Capture\n"
         "                    link…\" starts and stops one later)\n"
         "  --replay FILE     run on a capture instead of a box: every reply is the\n"
         "                    captured one, at the captured time; no box is touched.\n"
         "                    Not with --driver\n"
         "  --fast            with --replay: replay on the program's own clock, as fast\n"
         "                    as the computer goes (ORVEXA_VIRTUAL_TIME=1 does the same)\n"
         "  --help            show this text and end\n"
         "The environment variable ORVEXA_DRIVER=libftdi|d2xx chooses the driver as\n"
         "--driver does; the option wins. Without either, this build uses " +
         fallback +
         ". A usage\n"
         "error (an unknown driver name, say) ends the program with exit code 2; a\n"
         "capture that cannot be replayed or written, with exit code 1.\n";
}

// Whatever is not LibFtdi is called d2xx; a further kind would need its own case.
std::string DriverName(ftdi::DriverKind kind) {
  return kind == ftdi::DriverKind::LibFtdi ? "libftdi" : "d2xx";
}

}  // namespace orvexa::app
