#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

#include "platform/UserDialogs.h"

class QMessageBox;

namespace orvexa::widgets {

// The program's message boxes and file dialogs as Qt shows them, modal over
// the parent window. Texts and paths cross the interface as UTF-8.
class QtUserDialogs final : public platform::UserDialogs {
 public:
  explicit QtUserDialogs(QWidget* parent = nullptr) : parent_(parent) {}

  // The window the boxes are modal over; the main window is made after the
  // program's services, so it is set once it exists.
  void SetParentWindow(QWidget* parent) { parent_ = parent; }

  void ShowMessage(const platform::UserMessage& message) override;
  bool AskYesNo(const platform::UserMessage& question) override;
  std::optional<std::string> AskSaveFileName(const platform::FileDialogOptions& options) override;
  std::optional<std::string> AskOpenFileName(const platform::FileDialogOptions& options) override;

 private:
  std::optional<std::string> AskFileName(const platform::FileDialogOptions& options,
                                         QFileDialog::AcceptMode mode);

  QPointer<QWidget> parent_;
};

// What the boxes are made of, apart from running them.

// One OK button, the icon, the caption (empty: the application's display
// name) and the text shown as plain text.
void SetUpMessageBox(QMessageBox& box, const platform::UserMessage& message);

// The same with the buttons Yes and No, No the default, so that a hasty
// Enter does nothing.
void SetUpQuestionBox(QMessageBox& box, const platform::UserMessage& question);

// Filter, default suffix, and for saving the overwrite confirmation.
void SetUpFileDialog(QFileDialog& dialog, const platform::FileDialogOptions& options,
                     QFileDialog::AcceptMode mode);

}  // namespace orvexa::widgets
