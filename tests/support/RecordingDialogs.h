#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "UserDialogs.h"

namespace orvexa::testing {

// Records every box in order and answers file dialogs from a queue. A hook
// runs while a box is "open", to reproduce what happens meanwhile.
class RecordingDialogs final : public UserDialogs {
 public:
  void ShowMessage(const UserMessage& message) override {
    messages.push_back(message);
    if (whileOpen) {
      whileOpen(message);
    }
  }
  std::optional<std::string> AskSaveFileName(const FileDialogOptions& options) override {
    lastFileOptions = options;
    return NextAnswer();
  }
  std::optional<std::string> AskOpenFileName(const FileDialogOptions& options) override {
    lastFileOptions = options;
    return NextAnswer();
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& message : messages) {
      texts.push_back(message.text);
    }
    return texts;
  }

  std::vector<UserMessage> messages;
  std::deque<std::optional<std::string>> fileAnswers;  // nullopt: cancel
  FileDialogOptions lastFileOptions;
  std::function<void(const UserMessage&)> whileOpen;

 private:
  std::optional<std::string> NextAnswer() {
    if (fileAnswers.empty()) {
      return std::nullopt;
    }
    auto answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
  }
};

}  // namespace orvexa::testing
