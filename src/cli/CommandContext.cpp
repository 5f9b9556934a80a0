#include "cli/Commands.h"

#include <cstdio>

namespace orvexa::cli {

ftdi::FtDriver* CommandContext::Driver() {
  if (!chosen_) {
    const CommonOptions& common = invocation_.common;
    choice_ = environment_.chooseDriver({common.virtualBox, common.driver, common.bench});
    chosen_ = true;
    if (!choice_.problem.empty()) {
      Err() << "orvexa-cli: " << choice_.problem << '\n';
    }
  }
  return choice_.driver;
}

std::unique_ptr<Session> CommandContext::OpenBox(int& exitCode) {
  ftdi::FtDriver* driver = Driver();
  if (driver == nullptr) {
    exitCode = kExitNoBox;
    return nullptr;
  }
  auto session = std::make_unique<Session>(environment_, *driver, choice_.settings);
  exitCode = session->OpenBox(invocation_.common.box);
  if (exitCode != kExitSuccess) {
    return nullptr;
  }
  return session;
}

std::unique_ptr<Session> CommandContext::OpenChip(int& exitCode) {
  std::unique_ptr<Session> session = OpenBox(exitCode);
  if (session) {
    exitCode = session->ServeChip(invocation_.common.address);
    if (exitCode != kExitSuccess) {
      return nullptr;
    }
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

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    return std::string(text);
  }
  std::string quoted = "\"";
  for (const char c : text) {
    quoted += c;
    if (c == '"') {
      quoted += '"';
    }
  }
  return quoted + "\"";
}

std::string HexWord(std::uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
  return text;
}

}  // namespace orvexa::cli
