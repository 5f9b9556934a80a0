#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/ReplayDriver.h"
#include "chip/ConfigurationFile.h"
#include "cli/CliEnvironment.h"
#include "cli/CommandLine.h"
#include "cli/ProgramCheck.h"
#include "cli/ReplayFolder.h"
#include "cli/Session.h"
#include "cli/WallClockOn.h"

namespace orvexa::analysis {
class JsonWriter;
}

namespace orvexa::capture {
class LinkDriver;
}

namespace orvexa::cli {

// What a command works with.
class CommandContext {
 public:
  // The run's environment is `environment` on the virtual clock for --fast,
  // and with the capture's wall-clock time for a replay.
  CommandContext(CliEnvironment& environment, const Invocation& invocation);
  ~CommandContext();
  CommandContext(const CommandContext&) = delete;
  CommandContext& operator=(const CommandContext&) = delete;

  CliEnvironment& Environment() { return environment_; }
  const Invocation& Args() const { return invocation_; }
  std::ostream& Out() { return environment_.out; }
  std::ostream& Err() { return environment_.err; }
  OutputFormat Format() const { return invocation_.common.format; }
  bool StopRequested() const { return environment_.stop != nullptr && environment_.stop->load(); }
  // Asked to end: a signal, stdout's reader has gone, or the replay of
  // `replay FILE` has left its capture. A long run ends at its next step and
  // returns kExitInterrupted.
  bool Interrupted() { return StopRequested() || readerGone_ || ReplayLeft(); }
  // The run replays a capture's own command (replay FILE), and the replay
  // has left the capture: the command ends there, as the captured run did
  // (one that reads until stopped would otherwise go on for ever).
  bool ReplayLeft() const;
  // Flushes stdout; true when everything written so far reached it. The
  // first failure is told on stderr (a reader that has gone counts as an
  // interruption instead).
  bool OutputWritten();

  // The driver the options ask for: the computer's, or with --replay the
  // capture's replay, with --capture a capture over either. Null (with the
  // reason on stderr) when it reaches no device or the capture cannot be
  // written or replayed; then nothing was sent to a box.
  ftdi::FtDriver* Driver();
  // Why the driver reaches no device, or empty.
  const std::string& DriverProblem();
  // The exit code of a run without a driver: kExitNoBox, or kExitFailed when
  // the capture cannot be written or replayed.
  int NoDriverExitCode() const { return noDriverExitCode_; }
  // The run replays its capture's own command: how (--replay: following the
  // program), the folder of its settings file (else one of its own), and to
  // end when the replay leaves the capture. Before Driver.
  void ReplayWith(capture::ReplayMatching matching, ReplayFolder& folder);
  // The replay the run talks to, or null.
  capture::ReplayDriver* Replay();
  // Ends a capture that runs (the end line written, the file closed) and
  // tells on stderr why it stopped early when it did.
  void EndCapture();
  // A session on the box the options name, opened; null with `exitCode` set
  // when it could not be opened (kExitInterrupted when asked to end
  // meanwhile).
  std::unique_ptr<Session> OpenBox(int& exitCode,
                                   Session::SupplyAnswer answer = Session::SupplyAnswer::Required);
  // That, with the chip found and its configuration read.
  std::unique_ptr<Session> OpenChip(int& exitCode);
  // That, for a command that changes the chip's registers: refused (exit 1,
  // nothing written) when the chip supply was found off, since switching it
  // off again, as found, would make the chip reload its EEPROM and lose the
  // change.
  std::unique_ptr<Session> OpenChipToChange(int& exitCode);
  // The box's serial number and the reason when OpenBox or OpenChip failed
  // after the box had been found; empty otherwise.
  const std::string& FailedBoxSerial() const { return failedSerial_; }
  const std::string& FailedReason() const { return failedReason_; }

  // "orvexa-cli: text" on stderr; returns `exitCode`.
  int Fail(int exitCode, std::string_view text);
  // A usage error with the hint at --help.
  int Usage(std::string_view text);
  // "orvexa-cli: text" on stderr unless --quiet: what is not an error.
  void Note(std::string_view text);
  // "orvexa-cli: interrupted" and `detail` (" after 20 of 100 readouts") on
  // stderr, told whatever --quiet says; returns kExitInterrupted.
  int Interruption(std::string_view detail);

  // A JSON value as one line of stdout (see OneLineJson).
  void PrintJson(const analysis::JsonWriter& json);
  void PrintJson(std::string_view json);

 private:
  std::unique_ptr<Session> Opened(std::unique_ptr<Session> session, int& exitCode);
  CliEnvironment RunEnvironment(const CliEnvironment& environment, const Invocation& invocation);
  // The environment's driver for the options, its problem told on stderr.
  DriverChoice ChooseOwnDriver();
  // The driver of a run that captures or replays.
  DriverChoice MakeLinkDriver();
  // The wall-clock time: in a replay, the capture's start and the time
  // replayed since; on virtual time, the start and the virtual time since.
  std::int64_t EpochMsNow(const std::function<std::int64_t()>& wallClock);

  // The wall-clock time of a run on virtual time (--fast), and of a replay:
  // from the capture's start. Before environment_, whose making sets the
  // first.
  std::optional<WallClockOn> fastWallClock_;
  std::optional<WallClockOn> replayWallClock_;
  CliEnvironment environment_;
  const Invocation& invocation_;
  DriverChoice choice_;
  bool chosen_ = false;
  int noDriverExitCode_ = kExitNoBox;
  std::unique_ptr<capture::LinkDriver> linkDriver_;
  capture::ReplayMatching replayMatching_ = capture::ReplayMatching::Following;
  capture::ReplayDriver* replay_ = nullptr;
  bool endWithCapture_ = false;
  ReplayFolder* replayFolder_ = nullptr;
  std::unique_ptr<ReplayFolder> ownReplayFolder_;
  bool readerGone_ = false;
  bool outputFailureTold_ = false;
  std::string failedSerial_;
  std::string failedReason_;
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
int VerifyCommand(CommandContext& context);
int LabCommand(CommandContext& context);
int ReplayCommand(CommandContext& context);

// Runs the context's command as orvexa-cli runs a parsed command line past
// --help and --version: its options checked, the command, and the end every
// run shares.
int RunInvocation(CommandContext& context);

// The configuration file `fileName` read and checked whole: its content,
// or kExitUsage with the reason on stderr when it is no configuration file
// (a folder, a pipe, unreadable, or not 16 bytes long).
int ReadWholeConfiguration(CommandContext& context, const std::string& fileName,
                           chip::ConfigurationFileContent& content);
// The configuration file that is the command's one operand (program FILE,
// verify FILE), read whole into `file`; a usage error with `usage` when the
// operand is not one word.
int ReadFileOperand(CommandContext& context, std::string_view usage, ConfigurationWords& file);

// A text as one CSV field: quoted when it holds a comma, a quote or a line
// end.
std::string CsvField(std::string_view text);
// "0x01AF"
std::string HexWord(std::uint16_t value);

}  // namespace orvexa::cli
