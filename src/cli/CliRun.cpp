#include <algorithm>
#include <array>

#include "cli/CliEnvironment.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"

namespace orvexa::cli {

namespace {

struct CommandSpec {
  std::string_view name;
  std::string_view synopsis;
  std::string_view help;
  std::string_view options;  // the command's own options, by name
  int (*run)(CommandContext&);
};

constexpr std::array<CommandSpec, 11> kCommands{{
    {"list", "list",
     "Lists every FTDI device: index, serial number, description, whether another\n"
     "program holds it open, and whether it is an Orvexa interface box.\n",
     "", ListCommand},
    {"info", "info",
     "Opens the box and tells its serial number, the chip supply as found, the\n"
     "chips on the bus, and the served chip's registers 48 to 55 and EEPROM 0 to 7.\n",
     "", InfoCommand},
    {"probe", "probe [--seconds N]",
     "The first check of a new box: repeats the output read and the supply query\n"
     "for N seconds (default 10) and tells per command how many exchanges were\n"
     "answered inside their window, late, not at all or with the wrong length, and\n"
     "the reply time's median, 90th and 99th percentile and maximum. Exit code 1\n"
     "when any exchange failed.\n",
     "seconds", ProbeCommand},
    {"power", "power on|off|status",
     "Switches the chip supply on or off, or prints it (\"on\" or \"off\"). The\n"
     "supply stays as this command leaves it.\n",
     "", PowerCommand},
    {"read", "read [--count N] [--interval MS]",
     "Reads the chip's outputs N times (default 1; 0: until Ctrl-C), every MS\n"
     "milliseconds (default 100): time in ms since the start, relative counts,\n"
     "resolution, degrees, absolute counts, magnet status, speed in Hz and RPM,\n"
     "AGC in %. CSV has a header line; JSON is one object a line. A readout that\n"
     "got no reply is a row with its time and \"No reply\"; the exit code is then 1.\n",
     "count interval", ReadCommand},
    {"config", "config show | config save FILE | config load FILE",
     "show: every configuration field by name with its item, the bus address, the\n"
     "zero position and the raw registers 48 to 55. save: reads the configuration\n"
     "and writes it to FILE (16 bytes, the program's configuration file). load:\n"
     "writes a configuration file's registers 48 to 55 to the chip, as the\n"
     "window's LOAD does; a file that is not exactly a configuration file (16\n"
     "bytes) is refused with exit code 2 before anything is sent.\n",
     "", ConfigCommand},
    {"set", "set FIELD ITEM",
     "Writes one configuration field, named as 'config show' names it, with one of\n"
     "its items as 'config show' prints it (case does not matter; \"360\" for\n"
     "\"360°\"): read, change the field's bits, write, read back.\n"
     "Example: orvexa-cli set SIGN CCW\n",
     "", SetCommand},
    {"address", "address N", "Moves the chip to bus address N (0 to 127).\n", "", AddressCommand},
    {"zero", "zero N|here",
     "Sets the zero position to N (0 to 4095), or to the current absolute\n"
     "position with 'here' (and prints it).\n",
     "", ZeroCommand},
    {"program", "program FILE [--audit LOGFILE]",
     "Production programming: shows how the chip's registers 48 to 55 differ from\n"
     "FILE, writes them, stores them in the EEPROM, switches the chip supply off\n"
     "and on so that the chip reloads its EEPROM, reads back registers 48 to 55\n"
     "and EEPROM 0 to 7 and compares them bit by bit. Exit code 0 only when every\n"
     "bit equals the file; otherwise each differing register is printed with the\n"
     "expected and read values and the differing bits. --audit appends one line\n"
     "of JSON per run to LOGFILE (time, box, chip address, file and its SHA-256,\n"
     "result, differing bits); earlier lines are never rewritten.\n",
     "audit", ProgramCommand},
    {"lab",
     "lab noise [--count N] | lab linearity [--turns N] [--directions one|both] [--curve FILE]",
     "noise: the noise at rest over N readouts (default 200, 10 s; keep the magnet\n"
     "still): mean, standard deviation and peak-to-peak in counts and degrees, and\n"
     "the magnet's status and AGC during the run.\n"
     "linearity: the magnet turned steadily for N whole turns (default 2) in\n"
     "either direction, or with --directions both N turns one way and then N the\n"
     "other, below 0.6 turns per second (20 readouts a second, at least 32 a\n"
     "turn): the angle error's peak-to-peak (the integral non-linearity), its\n"
     "harmonics 1 to 8 (amplitude and phase: error = amplitude x cos(order x\n"
     "angle - phase)) and, when both directions were turned, the hysteresis with\n"
     "the noise floor of the run.\n"
     "--curve writes the error curve to FILE as CSV (angle and error in degrees);\n"
     "an existing FILE is never overwritten.\n"
     "A failed readout is left out and counted. A run that cannot be measured\n"
     "(less than one turn, speed not steady, under 32 readouts a turn, magnet not\n"
     "in range, for noise a magnet that moved) is refused with exit code 1 and the\n"
     "reason on stderr; so is a run that stops short of its turns (Ctrl-C, or\n"
     "100000 readouts). The JSON names the time, the box, the chip address and\n"
     "the program version.\n"
     "Example: orvexa-cli --virtual --magnet-speed 0.25 --h1-amplitude 1 lab linearity\n",
     "count turns directions curve", LabCommand},
}};

constexpr std::string_view kCommonHelp =
    "Options of every command:\n"
    "  --box SERIAL       the interface box with this serial number (default: the\n"
    "                     box used last, then the first Orvexa box found)\n"
    "  --address N        the chip at bus address N (default: the one chip on the\n"
    "                     bus; with two chips it must be given)\n"
    "  --driver libftdi|d2xx  the FTDI driver (also ORVEXA_DRIVER; the option wins)\n"
    "  --virtual          the built-in virtual interface box instead of USB (with\n"
    "                     ORVEXA_VIRTUAL_TIME=1 on virtual time: as fast as the\n"
    "                     computer goes, for the tests of scripts)\n"
    "  --format text|csv|json  how data is printed (default text)\n"
    "  --help             this text, or a command's with 'COMMAND --help'\n"
    "Data goes to stdout, messages to stderr. The chip supply is switched on when\n"
    "a command needs the chip and left as it was found at the end.\n"
    "Exit codes: 0 success, 1 the operation failed, 2 bad usage, 3 no box, 4 no\n"
    "chip (or two chips and no --address).\n";

void PrintHelp(std::ostream& out) {
  out << "usage: orvexa-cli [OPTIONS] COMMAND [ARGUMENTS]\n"
         "Works with the Orvexa interface box and the encoder chip behind it.\n\nCommands:\n";
  for (const CommandSpec& spec : kCommands) {
    out << "  " << spec.synopsis << '\n';
  }
  out << '\n' << kCommonHelp << '\n' << kBenchHelp;
}

void PrintCommandHelp(std::ostream& out, const CommandSpec& spec) {
  out << "usage: orvexa-cli [OPTIONS] " << spec.synopsis << "\n\n"
      << spec.help << '\n'
      << kCommonHelp << '\n'
      << kBenchHelp;
}

}  // namespace

int RunCli(const std::vector<std::string>& arguments, CliEnvironment& environment) {
  const ParsedCommandLine parsed = ParseCommandLine(arguments, environment.environmentDriver);
  const Invocation& invocation = parsed.invocation;
  CommandContext context(environment, invocation);
  const auto spec = std::find_if(kCommands.begin(), kCommands.end(), [&](const CommandSpec& s) {
    return s.name == invocation.Command();
  });
  if (!parsed.error.empty()) {
    return context.Usage(parsed.error);
  }
  if (invocation.common.help) {
    if (spec != kCommands.end()) {
      PrintCommandHelp(environment.out, *spec);
    } else {
      PrintHelp(environment.out);
    }
    return kExitSuccess;
  }
  if (!invocation.common.bench.Empty() && !invocation.common.virtualBox) {
    return context.Usage("--" + invocation.common.bench.firstOption + " works with --virtual only");
  }
  if (invocation.words.empty()) {
    return context.Usage("no command given");
  }
  if (spec == kCommands.end()) {
    return context.Usage("unknown command '" + invocation.words.front() + "'");
  }
  for (const auto& [name, value] : invocation.options) {
    if (spec->options.find(name) == std::string_view::npos) {
      return context.Usage(std::string(spec->name) + " takes no option --" + name);
    }
  }
  return spec->run(context);
}

}  // namespace orvexa::cli
