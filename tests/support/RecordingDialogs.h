#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/UserDialogs.h"

namespace orvexa::testing {

// Records every box and question in order and answers questions and file
// dialogs from queues. A hook runs while a box is "open", to reproduce what
// happens meanwhile.
class RecordingDialogs final : public platform::UserDialogs {
 public:
  void ShowMessage(const platform::UserMessage& message) override {
    messages.push_back(message);
    if (whileOpen) {
      whileOpen(message);
    }
  }
  bool AskYesNo(const platform::UserMessage& question) override {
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
  std::optional<std::string> AskSaveFileName(const platform::FileDialogOptions& options) override {
    lastFileOptions = options;
    return NextAnswer();
  }
  std::optional<std::string> AskOpenFileName(const platform::FileDialogOptions& options) override {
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

  std::vector<platform::UserMessage> messages;
  std::deque<std::optional<std::string>> fileAnswers;  // nullopt: cancel
  std::vector<platform::UserMessage> questions;
  std::deque<bool> yesNoAnswers;  // none left: No
  platform::FileDialogOptions lastFileOptions;
  std::function<void(const platform::UserMessage&)> whileOpen;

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
