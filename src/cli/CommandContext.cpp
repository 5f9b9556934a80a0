/*
 * Gives commands their shared ways to open a session, report trouble and format output. Each
 * opening goes through Opened, which turns a failed step or a stop request into a null session
 * plus an exit code, keeping the serial number and reason for later. The chip is served only after
 * the box has opened. Failures, usage errors and interruptions go to stderr, leaving stdout to
 * data.
 */
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "analysis/JsonWriter.h"
#include "cli/Commands.h"
#include "cli/JsonLine.h"

namespace orvexa::cli {

bool CommandContext::OutputWritten() {
  // Buffered text can fail to be written as late as the flush, so the stream is tested only
  // afterwards.
  Out().flush();
  if (Out()) {
    return true;
  }
  if (!outputFailureTold_) {
    // Later calls still return false, but say nothing more.
    outputFailureTold_ = true;
    const int error = environment_.outError ? environment_.outError() : 0;
    if (error == EPIPE) {
      // Interrupted() reads this flag, so a closed pipe ends a long run as an interruption rather
      // than an error.
      readerGone_ = true;
    } else {
      Err() << "orvexa-cli: the output could not be written: "
            << (error != 0 ? std::generic_category().message(error) : "write error") << '\n';
    }
  }
  return false;
}

std::unique_ptr<Session> CommandContext::OpenBox(int& exitCode, Session::SupplyAnswer answer) {
  ftdi::FtDriver* driver = Driver();
  if (driver == nullptr) {
    exitCode = NoDriverExitCode();
    failedReason_ = choice_.problem;
    return nullptr;
  }
  auto session = std::make_unique<Session>(environment_, *driver, choice_.settings);
  exitCode = session->OpenBox(invocation_.common.box, answer);
  return Opened(std::move(session), exitCode);
}

std::unique_ptr<Session> CommandContext::OpenChip(int& exitCode) {
  std::unique_ptr<Session> session = OpenBox(exitCode);
  if (session) {
    // The chip step may fail on an open box, so the session passes through Opened a second time.
    exitCode = session->ServeChip(invocation_.common.address);
    session = Opened(std::move(session), exitCode);
  }
  return session;
}

std::unique_ptr<Session> CommandContext::OpenChipToChange(int& exitCode) {
  std::unique_ptr<Session> session = OpenBox(exitCode);
  if (session && session->SupplyFound() == false) {
    exitCode = Fail(kExitFailed,
                    "the chip supply is off, and switching it off again as found would undo the "
                    "change (the chip takes its EEPROM's configuration at power-on): 'orvexa-cli "
                    "power on' first for a change that lasts until the supply goes off, or "
                    "'orvexa-cli program FILE' for a stored one");
    // Recorded here because this refusal does not pass through Opened; the session is destroyed on
    // return.
    failedSerial_ = session->BoxSerial();
    failedReason_ = "the chip supply is off";
    return nullptr;
  }
  if (session) {
    exitCode = session->ServeChip(invocation_.common.address);
    session = Opened(std::move(session), exitCode);
  }
  return session;
}

std::unique_ptr<Session> CommandContext::Opened(std::unique_ptr<Session> session, int& exitCode) {
  // A stop request replaces only success: a real failure keeps its own exit code.
  if (exitCode == kExitSuccess && Interrupted()) {
    exitCode = Interruption(" while the box was opened; nothing was changed");
  }
  if (exitCode != kExitSuccess) {
    // Read before returning, since the session is owned here and ends with this call.
    failedSerial_ = session->BoxSerial();
    failedReason_ = exitCode == kExitInterrupted ? "interrupted" : session->Problem();
    return nullptr;
  }
  return session;
}

int CommandContext::Fail(int exitCode, std::string_view text) {
  Err() << "orvexa-cli: " << text << '\n';
  return exitCode;
}

int CommandContext::Usage(std::string_view text) {
  Err() << "orvexa-cli: " << text << "\nTry 'orvexa-cli --help'";
  if (!invocation_.Command().empty()) {
    Err() << " or 'orvexa-cli " << invocation_.Command() << " --help'";
  }
  Err() << ".\n";
  return kExitUsage;
}

void CommandContext::Note(std::string_view text) {
  if (!invocation_.common.quiet) {
    Err() << "orvexa-cli: " << text << '\n';
  }
}

int CommandContext::Interruption(std::string_view detail) {
  const char* why = "";
  // A stop signal needs no explanation; the two other causes are named for the user.
  if (!StopRequested()) {
    why = readerGone_    ? " (the output's reader has gone)"
          : ReplayLeft() ? " (the replay has left its capture)"
                         : "";
  }
  Err() << "orvexa-cli: interrupted" << why << detail << '\n';
  return kExitInterrupted;
}

void CommandContext::PrintJson(const analysis::JsonWriter& json) {
  PrintJson(json.Text());
}

void CommandContext::PrintJson(std::string_view json) {
  Out() << OneLineJson(json) << '\n';
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    return std::string(text);
  }
  std::string quoted = "\"";
  for (const char c : text) {
    quoted += c;
    // A quote inside is doubled: a"b becomes "a""b".
    if (c == '"') {
      quoted += '"';
    }
  }
  return quoted + "\"";
}

std::string HexWord(std::uint16_t value) {
  // "0x", four digits and the terminator take 7 of the 8 bytes.
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
  return text;
}

}  // namespace orvexa::cli
