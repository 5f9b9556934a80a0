#pragma once

#include <optional>
#include <string>

namespace orvexa::platform {

enum class MessageIcon { None, Error, Warning };

// One modal message box: a box has a single OK button, a question Yes and No.
struct UserMessage {
  MessageIcon icon = MessageIcon::None;
  std::string caption;  // empty: the application's title
  std::string text;

  bool operator==(const UserMessage&) const = default;
};

// What a file dialog offers: a filter as "Description|*.ext" and the default
// extension added to a name typed without one; where it starts (a folder,
// empty for the toolkit's choice) and the name it suggests.
struct FileDialogOptions {
  std::string filter;
  std::string defaultExtension;
  bool confirmOverwrite = false;
  std::string startFolder = {};
  std::string suggestedName = {};
};

// The modal boxes and file dialogs the program shows. The windows implement
// it with the toolkit's boxes; tests record what was shown.
class UserDialogs {
 public:
  virtual ~UserDialogs() = default;

  virtual void ShowMessage(const UserMessage& message) = 0;
  // A question with the buttons Yes and No; true for Yes. Where nobody can
  // be asked, the answer is No: nothing is done on a question nobody saw.
  virtual bool AskYesNo(const UserMessage& question) {
    static_cast<void>(question);
    return false;
  }
  // The chosen path, or nothing when the user cancelled.
  virtual std::optional<std::string> AskSaveFileName(const FileDialogOptions& options) = 0;
  virtual std::optional<std::string> AskOpenFileName(const FileDialogOptions& options) = 0;

  void ShowError(const std::string& text) { ShowMessage({MessageIcon::Error, "", text}); }
  void ShowWarning(const std::string& caption, const std::string& text) {
    ShowMessage({MessageIcon::Warning, caption, text});
  }
  void ShowPlain(const std::string& text) { ShowMessage({MessageIcon::None, "", text}); }
};

}  // namespace orvexa::platform
