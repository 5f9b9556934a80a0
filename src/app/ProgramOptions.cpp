#include "app/ProgramOptions.h"

#include <cstring>
#include <iostream>
#include <string_view>

namespace orvexa::app {

namespace {

constexpr std::string_view kDriverOption = "--driver";
constexpr int kUsageError = 2;

// The driver a name asks for, or an error text.
std::optional<ftdi::DriverKind> ParseDriver(std::string_view name, const std::string& source,
                                            std::string& error) {
  const std::optional<ftdi::DriverKind> kind = ftdi::DriverKindNamed(name);
  if (!kind) {
    error = source + ": unknown driver '" + std::string(name) + "' (use libftdi or d2xx)";
  } else if (!ftdi::DriverBuiltIn(*kind)) {
    error = source + ": this build of the program has no " + std::string(name) + " driver";
    return std::nullopt;
  }
  return kind;
}

}  // namespace

std::optional<int> TakeProgramOptions(int& argc, char** argv, const char* environmentDriver,
                                      const std::string& usage, ProgramOptions& options) {
  const std::string program = argc > 0 ? argv[0] : "orvexa-interface";
  std::string error;
  bool help = false;
  std::optional<std::string_view> named;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      help = true;
    } else if (argument == kDriverOption) {
      if (i + 1 >= argc) {
        error = "--driver needs a value: libftdi or d2xx";
      } else {
        named = argv[++i];
      }
    } else if (argument.substr(0, kDriverOption.size() + 1) == "--driver=") {
      named = argument.substr(kDriverOption.size() + 1);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  argv[argc] = nullptr;

  if (help) {
    std::cout << usage;
    return 0;
  }
  if (error.empty() && named) {
    options.driver = ParseDriver(*named, "--driver", error);
  } else if (error.empty() && environmentDriver != nullptr && *environmentDriver != '\0') {
    options.driver = ParseDriver(environmentDriver, ftdi::kDriverVariable, error);
  }
  if (!error.empty()) {
    std::cerr << program << ": " << error << "\nTry '" << program << " --help'.\n";
    return kUsageError;
  }
  return std::nullopt;
}

std::string DriverOptionHelp() {
  const std::string fallback = ftdi::DriverBuiltIn(ftdi::DriverKind::LibFtdi) ? "libftdi" : "d2xx";
  return "  --driver libftdi  talk to the box through libftdi1 on libusb (not on Windows):\n"
         "                    it opens the box even while the kernel's ftdi_sio driver\n"
         "                    holds it\n"
         "  --driver d2xx     talk to the box through the FTDI vendor's D2XX library; on\n"
         "                    Linux only where ftdi_sio has been unloaded or unbound\n"
         "  --help            show this text and end\n"
         "The environment variable ORVEXA_DRIVER=libftdi|d2xx chooses the same way; the\n"
         "option wins. Without either, this build uses " +
         fallback + ". An unknown driver name ends the\nprogram with exit code 2.\n";
}

}  // namespace orvexa::app
