/*
 * Takes the command line from its arguments to an exit code. RunCli parses it and answers errors,
 * help and version itself; what is left goes to RunInvocation, which finds the command in one
 * table and checks its options and format against the entry. RunCommand then calls the entry's
 * function and settles the exit code from its result, the state of stdout and an interruption. The
 * same table feeds the help texts, so a command is described and started from one entry.
 */
#include <algorithm>
#include <array>

#include "cli/CliEnvironment.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/VersionText.h"

namespace orvexa::cli {

namespace {

// One command of the table. The entries are filled by position, so a field added or moved here has
// to be added or moved in each of them, and the two neighbouring bools are easily swapped.
struct CommandSpec {
  // Compared whole with the command word, so names must be unique: the lookup takes the first
  // match.
  std::string_view name;
  // Follows "usage: orvexa-cli [OPTIONS] " in the command's help and stands alone in the general
  // list.
  std::string_view synopsis;
  std::string_view help;
  // Names without dashes, parted by spaces. RunInvocation searches this text for the name given,
  // so no option's name may be a part of another's: "turn" would be found inside "turns". Empty
  // means no options of its own.
  std::string_view options;  // the command's own options, by name
  bool csv;                  // whether it prints CSV (every command prints text and JSON)
  bool changesChip;          // kChangeSupplyHelp applies
  // Returns the exit code, which RunCommand may still replace.
  int (*run)(CommandContext&);
};

// What the commands that change the chip's registers say about the supply.
constexpr std::string_view kChangeSupplyHelp =
    "The change is made in the chip's registers, which the chip replaces with its\n"
    "EEPROM's configuration at every power-on. So the chip supply must be on\n"
    "already ('orvexa-cli power on'): with the supply found off the command is\n"
    "refused (exit code 1) before anything is written, since leaving the supply as\n"
    "found would undo the change. 'orvexa-cli program FILE' stores a configuration.\n"
    "Prints what it changed, as read before and after.\n";

// The order here is the order in the general help. The size goes with the number of entries: one
// entry too many does not compile, but one too few leaves an empty entry with a null run, which
// nothing reports when building. The bools are csv and then changesChip: program and replay print
// no CSV, and config, set, address and zero get the note about the supply.
constexpr std::array<CommandSpec, 13> kCommands{{
    {"list", "list",
     "Lists every FTDI device: index, description, serial number, whether another\n"
     "program holds it open, and whether it is an Orvexa interface box. Exit code\n"
     "3 when no Orvexa box is among them or the driver reaches no device.\n",
     "", true, false, ListCommand},
    {"info", "info",
     "Opens the box and tells its serial number, the chip supply as found, the\n"
     "chips on the bus, and the served chip's registers 48 to 55 and EEPROM 0 to 7.\n",
     "", true, false, InfoCommand},
    {"probe", "probe [--seconds N]",
     "The first check of a new box: repeats the output read and the supply query\n"
     "for N seconds (default 10) and tells per command how many exchanges were\n"
     "answered inside their window, late, not at all or with the wrong length, and\n"
     "the reply time's median, 90th and 99th percentile and maximum, then a\n"
     "verdict on stderr. A box that answers late is probed all the same. Exit code\n"
     "1 when any exchange was not answered inside its window.\n",
     "seconds", true, false, ProbeCommand},
    {"power", "power on|off|status",
     "Switches the chip supply on or off (and prints the change), or prints it\n"
     "(\"on\" or \"off\"). The supply stays as this command leaves it.\n",
     "", true, false, PowerCommand},
    {"read", "read [--count N] [--interval MS]",
     "Reads the chip's outputs N times (default 1; 0: until Ctrl-C), every MS\n"
     "milliseconds (default 100): time in ms since the start, relative counts,\n"
     "resolution, degrees, absolute counts, magnet status, speed in Hz and RPM,\n"
     "AGC in %, and in CSV and JSON the wall-clock time (wall_time, UTC). CSV has a\n"
     "header line; JSON is one object a line. A readout that got no reply is a row\n"
     "with its time and \"No reply\"; the exit code is then 1. Stopped before N\n"
     "readouts (or at all, with N 0), it says so on stderr with exit code 130.\n",
     "count interval", true, false, ReadCommand},
    {"config", "config show | config save FILE [--force] | config load FILE",
     "show: every configuration field by name with its item, the bus address, the\n"
     "zero position and the raw registers 48 to 55. save: reads the configuration\n"
     "and writes it to FILE (16 bytes, the program's configuration file); an\n"
     "existing FILE is refused unless --force. load: writes a configuration file's\n"
     "registers 48 to 55 to the chip, as the window's LOAD does, and prints each\n"
     "register it changed; a file that is not exactly a configuration file (16\n"
     "bytes) is refused with exit code 2, and a file whose bus address another chip\n"
     "on the bus answers at with exit code 1, before anything is sent.\n",
     "force", true, true, ConfigCommand},
    {"set", "set FIELD ITEM",
     "Writes one configuration field, named as 'config show' names it, with one of\n"
     "its items as 'config show' prints it (case does not matter; \"360\" for\n"
     "\"360°\"): read, change the field's bits, write, read back. A read-back that\n"
     "differs from what was written is a failure (exit code 1).\n"
     "Example: orvexa-cli set SIGN CCW\n",
     "", true, true, SetCommand},
    {"address", "address N",
     "Moves the chip to bus address N (0 to 127); an address another chip answers\n"
     "at is refused.\n",
     "", true, true, AddressCommand},
    {"zero", "zero N|here",
     "Sets the zero position to N (0 to 4095), or to the current absolute\n"
     "position with 'here'.\n",
     "", true, true, ZeroCommand},
    {"program", "program FILE [--audit LOGFILE]",
     "Production programming: shows how the chip's registers 48 to 55 differ from\n"
     "FILE, writes them, stores them in the EEPROM, switches the chip supply off\n"
     "and on so that the chip reloads its EEPROM, reads back registers 48 to 55\n"
     "and EEPROM 0 to 7 and compares them bit by bit. Exit code 0 only when every\n"
     "bit equals the file; otherwise each differing register is printed with the\n"
     "expected and read values and the differing bits. A file whose bus address\n"
     "another chip on the bus answers at is refused before anything is written.\n"
     "Interrupted, it finishes the step under way, puts the supply back as found\n"
     "and exits 130. --audit appends a line of JSON to LOGFILE when the run starts\n"
     "and one when it ends (see the README for the fields); earlier lines are\n"
     "never rewritten. JSON output is one object at the end; CSV is refused.\n",
     "audit", false, false, ProgramCommand},
    {"verify", "verify FILE",
     "The read-only half of program: reads registers 48 to 55 and EEPROM 0 to 7\n"
     "and compares them with FILE bit by bit, writing nothing (the supply is\n"
     "switched on for the reading when it is off, and off again). Exit code 0 when\n"
     "every bit equals the file, 5 when any differs (each differing register is\n"
     "printed), 1 when the chip could not be read.\n",
     "", true, false, VerifyCommand},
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
     "reason on stderr; so is a run that ends at its limit of 100000 readouts short\n"
     "of its turns. Interrupted, a run prints the figures of the readouts taken\n"
     "and exits 130. The JSON names the time, the box, the chip address and the\n"
     "program version.\n"
     "Example: orvexa-cli --virtual --magnet-speed 0.25 --h1-amplitude 1 lab linearity\n",
     "count turns directions curve", true, false, LabCommand},
    {"replay", "replay FILE [--check]",
     "Runs again the command that made the capture FILE (orvexa-cli records its\n"
     "command line in the capture), on the capture in place of a box: the same\n"
     "output, at the captured times (--fast: as fast as the computer goes). The\n"
     "command ends where the replay leaves the capture (a run stopped by Ctrl-C:\n"
     "exit code 130). The files the command reads (program FILE, verify FILE,\n"
     "config load FILE) are taken from the capture's folder when they are there,\n"
     "else as named; the files it writes (--audit, --curve, config save) go to a\n"
     "scratch folder that is removed afterwards. It takes no option but --check,\n"
     "--fast and --quiet; the capture's own command line says the rest.\n"
     "--check: every call to the driver must be the capture's next one, byte for\n"
     "byte. Exit code 0 when the run made exactly the captured calls, whatever the\n"
     "command's own exit code; otherwise 1, with the first call that differs on\n"
     "stderr: its number, the captured call and the call made. A capture that\n"
     "cannot be read (corrupt, cut off, empty) is exit code 1 with its line.\n"
     "Example: orvexa-cli replay bench.capture.jsonl --check --fast\n",
     "check", false, false, ReplayCommand},
}};

// Shown after the general help and after each command's own. The exit codes in its last lines
// repeat the constants of CliEnvironment.h by hand, so a change there has to be made here as well.
constexpr std::string_view kCommonHelp =
    "Options of every command:\n"
    "  --box SERIAL       the interface box with this serial number (default: the\n"
    "                     box used last, then the first Orvexa box found)\n"
    "  --address N        the chip at bus address N (default: the one chip on the\n"
    "                     bus; with two chips it must be given)\n"
    "  --driver libftdi|d2xx  the FTDI driver (also ORVEXA_DRIVER; the option wins)\n"
    "  --virtual          the built-in virtual interface box instead of USB (with\n"
    "                     ORVEXA_VIRTUAL_TIME=1 on virtual time: as fast as the\n"
    "                     computer goes, for the tests of scripts); not with --driver\n"
    "  --format text|csv|json  how data is printed (default text; JSON is one\n"
    "                     object a line)\n"
    "  --quiet            only data on stdout and only errors on stderr\n"
    "  --capture FILE     every call to the driver, with its bytes and times, into\n"
    "                     FILE (JSON Lines; an existing FILE is not overwritten;\n"
    "                     see 'Sharing a capture' in the README)\n"
    "  --capture-limit MIB  the capture stops at this size (default 100 MiB); the\n"
    "                     command goes on\n"
    "  --replay FILE      a capture answers in place of the box, at its captured\n"
    "                     times; where the command asks what it does not hold, a\n"
    "                     virtual box with its last registers goes on (told on\n"
    "                     stderr); not with --virtual or --driver\n"
    "  --fast             with --replay or --virtual: on virtual time, as fast as\n"
    "                     the computer goes (as ORVEXA_VIRTUAL_TIME=1)\n"
    "  --version          the program's version, build and driver\n"
    "  --help             this text, or a command's with 'COMMAND --help'\n"
    "Each option is given once. Data goes to stdout, messages to stderr. The chip\n"
    "supply is switched on when a command needs the chip and left as it was found\n"
    "at the end. Ctrl-C, SIGTERM, SIGHUP or a closed output pipe end a command at\n"
    "its next step, with the supply as found and the box closed.\n"
    "Exit codes: 0 success, 1 the operation failed (also output that could not be\n"
    "written, a capture that cannot be written or replayed, and replay --check\n"
    "finding a difference), 2 bad usage, 3 no box, 4 no chip (or two chips and no\n"
    "--address), 5 verify found a difference, 130 interrupted.\n";

// Lists the commands by synopsis alone; their full texts are left to PrintCommandHelp, so this
// stays an index.
void PrintHelp(std::ostream& out) {
  out << "usage: orvexa-cli [OPTIONS] COMMAND [ARGUMENTS]\n"
         "Works with the Orvexa interface box and the encoder chip behind it.\n\nCommands:\n";
  for (const CommandSpec& spec : kCommands) {
    out << "  " << spec.synopsis << '\n';
  }
  out << '\n' << kCommonHelp << '\n' << kBenchHelp;
}

// The help texts end with their own line end, so what follows can be joined to them directly, and
// the '\n' before the common options makes an empty line.
void PrintCommandHelp(std::ostream& out, const CommandSpec& spec) {
  out << "usage: orvexa-cli [OPTIONS] " << spec.synopsis << "\n\n" << spec.help;
  // Kept out of the single texts so that the commands concerned share one wording.
  if (spec.changesChip) {
    out << kChangeSupplyHelp;
  }
  out << '\n' << kCommonHelp << '\n' << kBenchHelp;
}

// The end of a run that printed text of its own (help, version): stdout
// flushed and checked.
int OutputEnd(CommandContext& context) {
  // Help that could not be written must not end as a success, or a script would take a cut-off
  // text for a whole one.
  if (context.OutputWritten()) {
    return kExitSuccess;
  }
  // A failed write has two outcomes: when the run was interrupted, as by a reader that has gone,
  // it ends as an interruption; otherwise, as with a full disk, it is a plain failure with exit
  // code 1. The command had nothing else to tell, hence the empty text.
  return context.Interrupted() ? context.Interruption("") : kExitFailed;
}

// The command's run, then the end every run shares: stdout flushed and
// checked, and an interruption told by its exit code.
int RunCommand(CommandContext& context, const CommandSpec& spec) {
  const int exitCode = spec.run(context);
  // Done whatever the command returned, so a failed run ends its capture too.
  context.EndCapture();
  // Asked before Interrupted below, because the flush itself may be what finds the reader gone and
  // raises the request to stop. In the other order such a run could pass as finished.
  const bool written = context.OutputWritten();
  // A command that already returned 130 has dealt with its interruption, and its code passes
  // through. Otherwise the interruption takes over the exit code, and the added text keeps what
  // would be lost: a run that returned 0 just as Ctrl-C came is told as finished, one that
  // returned 5 as failed.
  if (context.Interrupted() && exitCode != kExitInterrupted) {
    return context.Interruption(exitCode == kExitSuccess ? "; the command had finished"
                                                         : "; the command had failed");
  }
  // Lost output turns a success into a failure, but a code that already tells of a problem stays:
  // a verify that found a difference still ends with 5 and not with 1.
  if (!written && exitCode == kExitSuccess) {
    return kExitFailed;
  }
  return exitCode;
}

}  // namespace

// The order of the checks decides which answer wins: a parse error comes before everything, then
// help, then the virtual box's options, then the version. No command has run and no box is opened
// up to the call of RunInvocation.
int RunCli(const std::vector<std::string>& arguments, CliEnvironment& environment) {
  const ParsedCommandLine parsed = ParseCommandLine(arguments, environment.environmentDriver);
  const Invocation& invocation = parsed.invocation;
  // Made before the parse error is looked at, since the usage message goes out through it.
  CommandContext context(environment, invocation);
  // Serves the help alone. Not finding a command is no error yet, as help and version work without
  // one; RunInvocation looks again and refuses it there.
  const auto spec = std::find_if(kCommands.begin(), kCommands.end(), [&](const CommandSpec& s) {
    return s.name == invocation.Command();
  });
  if (!parsed.error.empty()) {
    return context.Usage(parsed.error);
  }
  if (invocation.common.help) {
    // With an unknown command or none, --help falls back to the general text, so "orvexa-cli
    // nonsense --help" prints the list of commands rather than an error.
    if (spec != kCommands.end()) {
      PrintCommandHelp(environment.out, *spec);
    } else {
      PrintHelp(environment.out);
    }
    return OutputEnd(context);
  }
  // Refused rather than ignored, as these settings would have no effect on a real box. The message
  // names the first such option given.
  if (!invocation.common.bench.Empty() && !invocation.common.virtualBox) {
    return context.Usage("--" + invocation.common.bench.firstOption + " works with --virtual only");
  }
  if (invocation.common.version) {
    // A command beside --version would silently not be run, so the two are refused together.
    if (!invocation.words.empty()) {
      return context.Usage("--version takes no command");
    }
    PrintVersion(context);
    return OutputEnd(context);
  }
  return RunInvocation(context);
}

// Starts the command held in the context's arguments. Parse errors, --help, --version and the
// check of the virtual box's options are RunCli's part and not repeated here, so a caller that
// comes another way has to have dealt with them.
int RunInvocation(CommandContext& context) {
  const Invocation& invocation = context.Args();
  // Must come before the lookup's error message, which reads words.front() and needs at least one
  // word.
  if (invocation.words.empty()) {
    return context.Usage("no command given");
  }
  const auto spec = std::find_if(kCommands.begin(), kCommands.end(), [&](const CommandSpec& s) {
    return s.name == invocation.Command();
  });
  if (spec == kCommands.end()) {
    return context.Usage("unknown command '" + invocation.words.front() + "'");
  }
  // Holds the command's own options; the common ones were put into invocation.common and are not
  // checked against the table.
  for (const auto& [name, value] : invocation.options) {
    // For read the text is "count interval": "interval" is found at position 6 and accepted, while
    // "force" gives npos and is refused. For list the text is empty, so any option is refused.
    if (spec->options.find(name) == std::string_view::npos) {
      return context.Usage(std::string(spec->name) + " takes no option --" + name);
    }
  }
  // Refused before the command starts, so nothing has been sent to a chip when the format turns
  // out not to fit.
  if (!spec->csv && invocation.common.format == OutputFormat::Csv) {
    return context.Usage(std::string(spec->name) + " prints text or json, not csv");
  }
  return RunCommand(context, *spec);
}

}  // namespace orvexa::cli
