/*
 * Checks message boxes and file dialogs without a user at hand. The setup functions are tried on
 * dialogs that are never shown, while the calls that ask or tell something open real modal ones.
 * Such a call blocks until its dialog closes, so a ModalAnswer has to be made first: its timer
 * fires inside the dialog's event loop, where it fills in and closes the window, and the call then
 * returns what the test compares. The file tests share a fixture that gives each of them a
 * temporary folder of its own.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

#include "ModalAnswer.h"
#include "widgets/QtUserDialogs.h"

namespace orvexa::widgets {
namespace {

using orvexa::testing::ModalAnswer;

// Types the name into the dialog's name field as the user would. (selectFile
// leaves the field alone while it has the focus.)
void TypeName(QFileDialog& dialog, const QString& directory, const QString& name) {
  dialog.setDirectory(directory);
  // The field is part of Qt's own file dialog and is found by its object name; a native dialog
  // would not have it. A failed assertion leaves only this function, not the test that called it.
  auto* nameField = dialog.findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(nameField, nullptr);
  nameField->setText(name);
}

const platform::FileDialogOptions kConfigurationFile{"Orvexa configuration file|*.orx", "*.orx",
                                                     true};

TEST(QtUserDialogsTest, AMessageBoxHasOneOkButtonItsIconAndCaption) {
  // The display name belongs to the whole application, so it is put back at the end for the tests
  // that follow. A message with an empty caption is expected to show it as its title.
  const QString previousName = QGuiApplication::applicationDisplayName();
  QGuiApplication::setApplicationDisplayName("Orvexa interface");
  struct Case {
    platform::UserMessage message;
    QMessageBox::Icon icon;
    QString title;
  };
  const std::vector<Case> cases = {
      {{platform::MessageIcon::Warning, "Error", "REG35 change was unsuccessful."},
       QMessageBox::Warning,
       "Error"},
      {{platform::MessageIcon::Error, "", "FT_Open failed"},
       QMessageBox::Critical,
       "Orvexa interface"},
      {{platform::MessageIcon::None, "", "Done."}, QMessageBox::NoIcon, "Orvexa interface"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.text);
    QMessageBox box;
    SetUpMessageBox(box, c.message);
    EXPECT_EQ(box.icon(), c.icon);
    EXPECT_EQ(box.windowTitle(), c.title);
    EXPECT_EQ(box.text().toStdString(), c.message.text);
    // Stops here on a wrong count, since front() needs a list that is not empty.
    ASSERT_EQ(box.buttons().size(), 1);
    EXPECT_EQ(box.standardButton(box.buttons().front()), QMessageBox::Ok);
  }
  QGuiApplication::setApplicationDisplayName(previousName);
}

TEST(QtUserDialogsTest, AQuestionIsAnsweredYesOnlyByItsYesButton) {
  struct Case {
    const char* name;
    std::function<void(QMessageBox&)> answer;
    bool yes;
  };
  // Only the first row may give true. Pressing the default button gives false, so a hasty Enter
  // does not agree, and reject() stands for closing the box without choosing a button.
  const Case cases[] = {
      {"Yes", [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); }, true},
      {"No", [](QMessageBox& box) { box.button(QMessageBox::No)->click(); }, false},
      {"Enter, on the default button", [](QMessageBox& box) { box.defaultButton()->click(); },
       false},
      {"closed", [](QMessageBox& box) { box.reject(); }, false},
  };
  const platform::UserMessage question{
      platform::MessageIcon::Warning, "",
      "Loading this file moves the chip to bus address 9. Continue?"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString shownText;
    // Has to exist before AskYesNo is called, which does not return until the box is closed. The
    // lambda runs during that call, so the locals it refers to are still alive.
    ModalAnswer answer([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      shownText = box->text();
      EXPECT_EQ(box->buttons().size(), 2);
      c.answer(*box);
    });
    QtUserDialogs dialogs;
    EXPECT_EQ(dialogs.AskYesNo(question), c.yes);
    EXPECT_EQ(shownText.toStdString(), question.text);
  }
}

TEST(QtUserDialogsTest, AMessageIsShownAsPlainTextUntilOkIsPressed) {
  // Text with tags would be taken for rich text if Qt were left to guess, and the path would
  // appear without them. text() returns the string as it was set in either case, so the format is
  // checked as well.
  const std::string text = "Unable to write to /tmp/<b>odd</b>.ini";
  QString shownText;
  // Starts at a value other than the expected one, so the check cannot pass when no box was seen.
  Qt::TextFormat shownFormat = Qt::AutoText;
  ModalAnswer ok([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    shownText = box->text();
    shownFormat = box->textFormat();
    box->button(QMessageBox::Ok)->click();
  });

  QtUserDialogs dialogs;
  dialogs.ShowMessage({platform::MessageIcon::Warning, "Error", text});

  EXPECT_EQ(shownText.toStdString(), text);
  EXPECT_EQ(shownFormat, Qt::PlainText);
}

TEST(QtUserDialogsTest, FileDialogsOfferTheFilterAndAddTheDefaultSuffix) {
  for (const auto mode : {QFileDialog::AcceptSave, QFileDialog::AcceptOpen}) {
    SCOPED_TRACE(mode);
    QFileDialog dialog;
    SetUpFileDialog(dialog, kConfigurationFile, mode);
    EXPECT_EQ(dialog.acceptMode(), mode);
    EXPECT_EQ(dialog.nameFilters(), QStringList{"Orvexa configuration file (*.orx)"});
    EXPECT_EQ(dialog.defaultSuffix(), "orx");
    // Saving has to accept a name that does not exist yet; opening must not.
    EXPECT_EQ(dialog.fileMode(),
              mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  }
}

class QtUserDialogsFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

  // Answers the next file dialog by typing `name` into it and accepting.
  std::function<void(QWidget*)> TypeNameAndAccept(const QString& name) {
    // The name is copied into the lambda because it runs only later, when a dialog opens. The
    // fixture is held by pointer and has to outlive the answer.
    return [this, name](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      TypeName(*dialog, folder_.path(), name);
      static_cast<QDialog*>(dialog)->accept();  // public as a QDialog
    };
  }

  QString PathOf(const QString& name) const { return QDir(folder_.path()).filePath(name); }

  QTemporaryDir folder_;
  QtUserDialogs dialogs_;
};

TEST_F(QtUserDialogsFileTest, ANameTypedWithoutExtensionGetsTheDefaultOne) {
  ModalAnswer answer(TypeNameAndAccept("settings"));
  EXPECT_EQ(dialogs_.AskSaveFileName(kConfigurationFile), PathOf("settings.orx").toStdString());
}

TEST_F(QtUserDialogsFileTest, TheSuggestedNameInTheStartFolderIsTakenAsItStands) {
  platform::FileDialogOptions options{"CSV files|*.csv", "csv", true, folder_.path().toStdString(),
                                      "readouts.csv"};
  // Accepts without typing, so the result can come only from the start folder and the suggested
  // name in the options.
  ModalAnswer answer([](QWidget* modal) { qobject_cast<QDialog*>(modal)->accept(); });
  EXPECT_EQ(dialogs_.AskSaveFileName(options), PathOf("readouts.csv").toStdString());
}

TEST_F(QtUserDialogsFileTest, CancelGivesNoName) {
  const auto cancel = [](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); };
  {
    // One ModalAnswer serves a single dialog, so the save dialog below gets its own.
    ModalAnswer answer(cancel);
    EXPECT_EQ(dialogs_.AskOpenFileName(kConfigurationFile), std::nullopt);
  }
  ModalAnswer answer(cancel);
  EXPECT_EQ(dialogs_.AskSaveFileName(kConfigurationFile), std::nullopt);
}

TEST_F(QtUserDialogsFileTest, OpeningNeedsAnExistingFile) {
  // An empty file is enough; without it the open dialog would not accept the name and would stay
  // open.
  QFile existing(PathOf("chip.orx"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  ModalAnswer answer(TypeNameAndAccept("chip.orx"));
  EXPECT_EQ(dialogs_.AskOpenFileName(kConfigurationFile), PathOf("chip.orx").toStdString());
}

// Typing "chip" over an existing "chip.orx" is an overwrite too.
TEST_F(QtUserDialogsFileTest, SavingOverAnExistingFileAsksFirstWhenTold) {
  QFile existing(PathOf("chip.orx"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();

  for (const bool confirm : {true, false}) {
    SCOPED_TRACE(confirm);
    platform::FileDialogOptions options = kConfigurationFile;
    options.confirmOverwrite = confirm;
    bool asked = false;
    ModalAnswer answer([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      TypeName(*dialog, folder_.path(), "chip");
      // Made while the file dialog is the active modal window, so it passes over that one and
      // waits for the question about overwriting.
      ModalAnswer replace([](QWidget* question) {
        auto* box = qobject_cast<QMessageBox*>(question);
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::Yes)->click();
      });
      static_cast<QDialog*>(dialog)->accept();  // public as a QDialog
      // accept() returns only after any question has been answered, so the result is final here.
      // Without confirmation no box opens and this stays false.
      asked = replace.Answered();
    });

    // The same path is expected in both rounds: "chip" gets its suffix and names the existing
    // file, and only the question differs.
    EXPECT_EQ(dialogs_.AskSaveFileName(options), PathOf("chip.orx").toStdString());
    EXPECT_EQ(asked, confirm);
  }
}

}  // namespace
}  // namespace orvexa::widgets
