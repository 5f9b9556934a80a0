#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliEnvironment.h"
#include "cli/CommandLine.h"
#include "cli/Session.h"

namespace orvexa::cli {

// What a command works with.
class CommandContext {
 public:
  CommandContext(CliEnvironment& environment, const Invocation& invocation)
      : environment_(environment), invocation_(invocation) {}

  CliEnvironment& Environment() { return environment_; }
  const Invocation& Args() const { return invocation_; }
  std::ostream& Out() { return environment_.out; }
  std::ostream& Err() { return environment_.err; }
  OutputFormat Format() const { return invocation_.common.format; }
  bool StopRequested() const { return environment_.stop != nullptr && environment_.stop->load(); }

  // The driver the options ask for; null (with the reason on stderr) when it
  // reaches no device.
  ftdi::FtDriver* Driver();
  // A session on the box the options name, opened; null with `exitCode` set
  // when it could not be opened.
  std::unique_ptr<Session> OpenBox(int& exitCode);
  // That, with the chip found and its configuration read.
  std::unique_ptr<Session> OpenChip(int& exitCode);

  // "orvexa-cli: text" on stderr; returns `exitCode`.
  int Fail(int exitCode, std::string_view text);
  // A usage error with the hint at --help.
  int Usage(std::string_view text);

 private:
  CliEnvironment& environment_;
  const Invocation& invocation_;
  DriverChoice choice_;
  bool chosen_ = false;
};

int ListCommand(CommandContext& context);
int InfoCommand(CommandContext& context);
int PowerCommand(CommandContext& context);
int ProbeCommand(CommandContext& context);
int ReadCommand(CommandContext& context);
int ConfigCommand(CommandContext& context);
int SetCommand(CommandContext& context);
int AddressCommand(CommandContext& context);
int ZeroCommand(CommandContext& context);
int ProgramCommand(CommandContext& context);
int LabCommand(CommandContext& context);

// The configuration file `fileName` read and checked whole: its eight words,
// or kExitUsage with the reason on stderr when it is no configuration file
// (a folder, a pipe, unreadable, or not 16 bytes long).
int ReadWholeConfiguration(CommandContext& context, const std::string& fileName,
                           std::vector<std::uint16_t>& words);

// A text as one CSV field: quoted when it holds a comma, a quote or a line
// end.
std::string CsvField(std::string_view text);
// "0x01AF"
std::string HexWord(std::uint16_t value);

}  // namespace orvexa::cli
