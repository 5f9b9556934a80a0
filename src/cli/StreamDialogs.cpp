#include "cli/StreamDialogs.h"

#include <string>

namespace orvexa::cli {

void StreamDialogs::ShowMessage(const platform::UserMessage& message) {
  // Boxes' texts may run over lines (CR LF): one message, one line.
  std::string text;
  for (const char c : message.text) {
    if (c == '\r') {
      continue;
    }
    text += c == '\n' ? ' ' : c;
  }
  while (!text.empty() && text.back() == ' ') {
    text.pop_back();
  }
  stream_ << "orvexa-cli: " << text << '\n';
}

std::optional<std::string> StreamDialogs::AskSaveFileName(const platform::FileDialogOptions&) {
  return std::nullopt;
}

std::optional<std::string> StreamDialogs::AskOpenFileName(const platform::FileDialogOptions&) {
  return std::nullopt;
}

}  // namespace orvexa::cli
