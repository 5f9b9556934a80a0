// Saving the configuration registers to a file and loading them back into
// the chip.
#include "chip/ConfigurationChanges.h"
#include "chip/ConfigurationFile.h"
#include "mainwindow/USBtoOrvexa_Main.h"
#include "platform/AtomicFile.h"
#include "platform/PathText.h"
#include "platform/UserDialogs.h"
#include "widgets/BusyCursor.h"

namespace orvexa::mainwindow {

namespace {

platform::FileDialogOptions ConfigurationFileDialog(bool confirmOverwrite) {
  return {"Orvexa configuration file|*.orx", "*.orx", confirmOverwrite};
}

}  // namespace

void TForm1::BtnSaveClick() {
  const std::optional<std::string> name =
      dialogs_.AskSaveFileName(ConfigurationFileDialog(/*confirmOverwrite=*/true));
  if (!name) {
    return;
  }
  const std::string error = platform::WriteFileAtomically(
      platform::PathFromText(*name), chip::EncodeConfiguration(state_.RegMirror));
  if (!error.empty()) {
    ShowEditingError(error);
    return;
  }
  ShowStatusNote(QStringLiteral("Configuration saved to ") + QString::fromStdString(*name));
}

void TForm1::BtnLoadClick() {
  const std::optional<std::string> name =
      dialogs_.AskOpenFileName(ConfigurationFileDialog(/*confirmOverwrite=*/false));
  if (!name) {
    return;
  }
  const chip::ConfigurationFileContent content =
      chip::ReadConfigurationFile(platform::PathFromText(*name));
  if (!content.error.empty()) {
    ShowEditingError(content.error);
    return;
  }
  if (!ConfirmLoad(*name, content)) {
    return;
  }
  chip::PutConfiguration(state_, content.words);
  // The controls show what is loaded before anything reaches the chip.
  ShowConfiguration();
  bool written = false;
  {
    const widgets::BusyCursor busy;
    written = chip::WriteConfiguration(link_);
  }
  if (!written) {
    // RegMirror holds the file's values, not what the chip holds now.
    ShowEditingError(chip::kConfigurationNotWrittenText);
    ReloadConfiguration();
    return;
  }
  ShowConfiguration();
  ShowStatusNote(QStringLiteral("Configuration loaded from ") + QString::fromStdString(*name));
}

bool TForm1::ConfirmLoad(const std::string& name, const chip::ConfigurationFileContent& content) {
  // Two chips at one address would both take every later write, and neither
  // could be told apart again on the bus.
  if (const std::optional<std::uint8_t> taken = chip::AddressTakenOnBus(state_, content)) {
    ShowEditingError("This file gives the chip bus address " + std::to_string(*taken) +
                     ", where another chip answers. Nothing was loaded.");
    return false;
  }
  const chip::ConfigurationRegisters before = chip::ConfigurationInMirror(state_);
  const std::vector<chip::ConfigurationChange> changes =
      chip::ConfigurationChanges(before, chip::WithFileWords(before, content.words));
  // Any file of whole words would be taken for registers 48 to 55; one this
  // program did not write is most likely something else.
  const bool saved = chip::IsSavedConfiguration(content);
  if (saved && changes.empty()) {
    return true;
  }
  std::string text;
  if (!saved) {
    text = "This file is not a configuration saved by this program (" +
           std::to_string(content.fileBytes) + " bytes).\n\n";
  }
  const std::string file = platform::PathText(platform::PathFromText(name).filename());
  if (changes.empty()) {
    text += "Loading " + file + " changes nothing in the chip's configuration.";
  } else {
    text += "Loading " + file + " changes the chip's configuration:\n";
    for (const chip::ConfigurationChange& change : changes) {
      text += "\n" + change.Text();
    }
  }
  return dialogs_.AskYesNo(
      {platform::MessageIcon::Warning, "Load configuration", text + "\n\nWrite it to the chip?"});
}

}  // namespace orvexa::mainwindow
