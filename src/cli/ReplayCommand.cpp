// orvexa-cli replay FILE [--check]: the command a capture was made with, run
// again on the capture in place of the box; with --check, the proof that the
// program still makes the captured calls, byte for byte.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "capture/CaptureReader.h"
#include "cli/Commands.h"
#include "platform/PathText.h"

namespace orvexa::cli {

namespace {

// A file that a command names as an operand: the command, its sub-command
// ("" for none) and the operand's place among the words.
struct FileOperand {
  std::string_view command;
  std::string_view subCommand;
  std::size_t word;
  bool written;
};

constexpr std::array<FileOperand, 4> kFileOperands{{
    {"program", "", 1, false},
    {"verify", "", 1, false},
    {"config", "load", 2, false},
    {"config", "save", 2, true},
}};

// The options whose value is a file the command writes.
constexpr std::array<std::string_view, 2> kWrittenFileOptions{"audit", "curve"};

// The options `replay` takes; the capture's command line says the rest.
constexpr std::array<std::string_view, 4> kReplayOptions{"check", "fast", "quiet", "help"};

// A file the captured run read, where the replay reads it: beside the
// capture (a capture is sent with the files its command read), else as
// named.
std::string FileRead(const std::string& name, const std::filesystem::path& captureFolder) {
  const std::filesystem::path path = platform::PathFromText(name);
  const std::filesystem::path beside =
      captureFolder / (path.is_absolute() ? path.filename() : path);
  std::error_code error;
  return std::filesystem::exists(beside, error) ? platform::PathText(beside) : name;
}

// A file the captured run wrote, where the replay writes it: in its scratch
// folder, so that a replay adds nothing to an audit log and overwrites no
// configuration or curve file.
std::string FileWritten(const std::string& name, const std::filesystem::path& scratch) {
  const std::filesystem::path file = platform::PathFromText(name).filename();
  return platform::PathText(scratch / (file.empty() ? std::filesystem::path("file") : file));
}

void PlaceFiles(Invocation& run, const std::filesystem::path& captureFolder,
                const std::filesystem::path& scratch) {
  for (const FileOperand& operand : kFileOperands) {
    const bool matches = run.Command() == operand.command &&
                         (operand.subCommand.empty() ||
                          (run.words.size() > 1 && run.words[1] == operand.subCommand));
    if (matches && operand.word < run.words.size()) {
      std::string& name = run.words[operand.word];
      name = operand.written ? FileWritten(name, scratch) : FileRead(name, captureFolder);
    }
  }
  for (const std::string_view option : kWrittenFileOptions) {
    if (const auto found = run.options.find(option); found != run.options.end()) {
      found->second = FileWritten(found->second, scratch);
    }
  }
}

// The capture's header, from its first line: the replay reads the rest, and
// names any line that is wrong.
std::optional<capture::CaptureHeader> ReadHeader(const std::string& file, std::string& error) {
  const std::filesystem::path path = platform::PathFromText(file);
  std::ifstream in(path, std::ios::binary);
  std::string line;
  if (in) {
    std::getline(in, line);
    // A line cut off by the file's end stays cut off.
    if (!in.eof()) {
      line += '\n';
    }
  }
  capture::CaptureReading reading = in ? capture::ParseCapture(line) : capture::ReadCapture(path);
  if (!reading.capture) {
    error = file + ": " + reading.error;
    return std::nullopt;
  }
  return std::move(reading.capture->header);
}

}  // namespace

int ReplayCommand(CommandContext& context) {
  const Invocation& args = context.Args();
  if (args.words.size() != 2) {
    return context.Usage("replay takes one capture file");
  }
  for (const std::string& option : args.given) {
    if (std::find(kReplayOptions.begin(), kReplayOptions.end(), option) == kReplayOptions.end()) {
      return context.Usage("replay takes no --" + option +
                           ": the capture's own command line is run as it was given");
    }
  }
  const std::string& file = args.words[1];
  std::string error;
  const std::optional<capture::CaptureHeader> header = ReadHeader(file, error);
  if (!header) {
    return context.Fail(kExitFailed, error);
  }
  if (!header->commandLine || header->commandLine->size() < 2) {
    return context.Fail(kExitFailed, file + " holds no command line to run: " + header->program +
                                         " made it; 'orvexa-cli --replay " + file +
                                         " COMMAND' runs a command of your choice on it");
  }
  const std::vector<std::string> recorded(header->commandLine->begin() + 1,
                                          header->commandLine->end());
  ParsedCommandLine parsed = ParseCommandLine(recorded, "");
  Invocation& run = parsed.invocation;
  if (!parsed.error.empty()) {
    return context.Fail(kExitFailed, file + ": its command line cannot be run: " + parsed.error);
  }
  if (run.words.empty() || run.Command() == "replay" || run.common.help || run.common.version) {
    return context.Fail(kExitFailed, file + ": its command line runs no command on a box");
  }
  // The capture answers in the box's place, and the replay's own options
  // say how fast and how much it tells.
  CommonOptions& common = run.common;
  common.virtualBox = false;
  common.driver.reset();
  common.bench = {};
  common.capture.reset();
  common.captureLimitMiB.reset();
  common.fast = false;
  common.replay = file;
  common.quiet = common.quiet || args.common.quiet;

  std::unique_ptr<ReplayFolder> folder = ReplayFolder::Make(error);
  if (!folder) {
    return context.Fail(kExitFailed, error);
  }
  PlaceFiles(run, platform::PathFromText(file).parent_path(), folder->Path());
  const bool check = args.Flag("check");
  CommandContext replayed(context.Environment(), run);
  replayed.ReplayWith(check ? capture::ReplayMatching::Strict : capture::ReplayMatching::Following,
                      *folder);
  const int exitCode = RunInvocation(replayed);
  // Stopped by a signal (not by the replay leaving its capture): no verdict.
  if (!check || context.StopRequested()) {
    return exitCode;
  }
  const capture::ReplayDriver* replay = replayed.Replay();
  if (replay == nullptr) {
    // The capture could not be replayed, and the reason was told.
    return exitCode != kExitSuccess ? exitCode : kExitFailed;
  }
  if (const std::optional<capture::ReplayDifference> difference = replay->Check()) {
    return context.Fail(kExitFailed, "replay check failed: " + difference->Text());
  }
  context.Note("replay check passed: the run made the capture's " +
               std::to_string(replay->Captured().calls.size()) + " calls, byte for byte" +
               (exitCode == kExitSuccess
                    ? ""
                    : " (the command's own exit code was " + std::to_string(exitCode) + ")"));
  return kExitSuccess;
}

}  // namespace orvexa::cli
