/*
 * Turns the program's requests for messages, yes/no questions and file names into Qt dialogs, runs
 * them modally and hands back the answer. The set-up functions only configure a dialog they are
 * given, and the class's methods create one on the stack, pass it through set-up and then block in
 * exec(). Both file name requests share one path that differs only in the accept mode.
 */
#include "widgets/QtUserDialogs.h"

#include <QGuiApplication>
#include <QMessageBox>

#include "widgets/FileDialogFilter.h"

namespace orvexa::widgets {

namespace {

QMessageBox::Icon ToBoxIcon(platform::MessageIcon icon) {
  switch (icon) {
    case platform::MessageIcon::Error:
      return QMessageBox::Critical;
    case platform::MessageIcon::Warning:
      return QMessageBox::Warning;
    case platform::MessageIcon::None:
      break;
  }
  // Reached for None and for a value outside the enumeration, so an unknown icon still gives a
  // usable box.
  return QMessageBox::NoIcon;
}

}  // namespace

void SetUpMessageBox(QMessageBox& box, const platform::UserMessage& message) {
  box.setIcon(ToBoxIcon(message.icon));
  box.setWindowTitle(message.caption.empty() ? QGuiApplication::applicationDisplayName()
                                             : QString::fromStdString(message.caption));
  // Messages carry file names and system error texts; none of it is markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(message.text));
  box.setStandardButtons(QMessageBox::Ok);
  box.setDefaultButton(QMessageBox::Ok);
}

void SetUpQuestionBox(QMessageBox& box, const platform::UserMessage& question) {
  SetUpMessageBox(box, question);
  // Replaces the OK button set by SetUpMessageBox, so the default has to be chosen anew, after the
  // new buttons exist.
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  box.setDefaultButton(QMessageBox::No);
  // Escape or closing the box counts as No, which makes AskYesNo return false.
  box.setEscapeButton(QMessageBox::No);
}

void SetUpFileDialog(QFileDialog& dialog, const platform::FileDialogOptions& options,
                     QFileDialog::AcceptMode mode) {
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                     : QFileDialog::ExistingFile);
  const QString nameFilter = ToQtNameFilter(options.filter);
  // With no filter to set, the dialog keeps its own.
  if (!nameFilter.isEmpty()) {
    dialog.setNameFilter(nameFilter);
  }
  dialog.setDefaultSuffix(ToDefaultSuffix(options.defaultExtension));
  if (!options.startFolder.empty()) {
    dialog.setDirectory(QString::fromStdString(options.startFolder));
  }
  // Comes after the folder is set, so that a bare name is selected in that folder.
  if (!options.suggestedName.empty()) {
    dialog.selectFile(QString::fromStdString(options.suggestedName));
  }
  // The option is a negative: saving with confirmOverwrite true gives false || false, so Qt asks;
  // opening always gives true.
  dialog.setOption(QFileDialog::DontConfirmOverwrite,
                   mode != QFileDialog::AcceptSave || !options.confirmOverwrite);
#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
  // Qt's own dialog adds the default suffix before it asks about overwriting,
  // so "name" typed over an existing "name.orx" is asked about. Not every
  // native dialog of the desktops here does; those of Windows and macOS do.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
#endif
}

void QtUserDialogs::ShowMessage(const platform::UserMessage& message) {
  // parent_ is a QPointer, so once the window is destroyed it reads as null and the box opens
  // without a parent.
  QMessageBox box(parent_);
  SetUpMessageBox(box, message);
  box.exec();
}

bool QtUserDialogs::AskYesNo(const platform::UserMessage& question) {
  QMessageBox box(parent_);
  SetUpQuestionBox(box, question);
  return box.exec() == QMessageBox::Yes;
}

std::optional<std::string> QtUserDialogs::AskSaveFileName(
    const platform::FileDialogOptions& options) {
  return AskFileName(options, QFileDialog::AcceptSave);
}

std::optional<std::string> QtUserDialogs::AskOpenFileName(
    const platform::FileDialogOptions& options) {
  return AskFileName(options, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtUserDialogs::AskFileName(const platform::FileDialogOptions& options,
                                                      QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent_);
  SetUpFileDialog(dialog, options, mode);
  if (dialog.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  const QStringList files = dialog.selectedFiles();
  // Gives the same result as a cancelled dialog; callers cannot tell the two apart.
  if (files.isEmpty()) {
    return std::nullopt;
  }
  return files.first().toStdString();
}

}  // namespace orvexa::widgets
