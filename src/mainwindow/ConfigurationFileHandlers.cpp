// Saving the configuration registers to a file and loading them back into
// the chip.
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
  if (!ConfirmLoad(content)) {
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

bool TForm1::ConfirmLoad(const chip::ConfigurationFileContent& content) {
  // Any file of whole words would be taken for registers 48 to 55; one this
  // program did not write is most likely something else.
  if (!chip::IsSavedConfiguration(content) &&
      !dialogs_.AskYesNo({platform::MessageIcon::Warning, "Load anyway?",
                          "This file is not a configuration saved by this program (" +
                              std::to_string(content.fileBytes) + " bytes)."})) {
    return false;
  }
  // The chip would answer elsewhere at once, and the bus may hold another
  // chip there.
  const std::optional<std::uint8_t> address = chip::AddressOf(content);
  if (address && *address != state_.ChipAddress &&
      !dialogs_.AskYesNo({platform::MessageIcon::Warning, "",
                          "Loading this file moves the chip to bus address " +
                              std::to_string(*address) + ". Continue?"})) {
    return false;
  }
  return true;
}

}  // namespace orvexa::mainwindow
