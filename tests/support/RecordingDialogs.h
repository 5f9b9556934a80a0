#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "UserDialogs.h"

namespace orvexa::testing {

// Records every box and question in order and answers questions and file
// dialogs from queues. A hook runs while a box is "open", to reproduce what
// happens meanwhile.
class RecordingDialogs final : public UserDialogs {
 public:
  void ShowMessage(const UserMessage& message) override {
    messages.push_back(message);
    if (whileOpen) {
      whileOpen(message);
    }
  }
  bool AskYesNo(const UserMessage& question) override {
    questions.push_back(question);
    if (whileOpen) {
      whileOpen(question);
    }
    if (yesNoAnswers.empty()) {
      return false;
    }
    const bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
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
  std::vector<UserMessage> questions;
  std::deque<bool> yesNoAnswers;  // none left: No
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
