// Saving the configuration registers to a file and loading them back into
// the chip.
#include "ConfigurationFile.h"
#include "AtomicFile.h"
#include "PathText.h"
#include "USBtoOrvexa_Main.h"
#include "UserDialogs.h"

namespace orvexa {

namespace {

FileDialogOptions ConfigurationFileDialog(bool confirmOverwrite) {
  return {"Orvexa configuration file|*.orx", "*.orx", confirmOverwrite};
}

}  // namespace

void TForm1::BtnSaveClick() {
  const std::optional<std::string> name =
      dialogs_.AskSaveFileName(ConfigurationFileDialog(/*confirmOverwrite=*/true));
  if (!name) {
    return;
  }
  const std::string error =
      WriteFileAtomically(PathFromText(*name), chip::EncodeConfiguration(state_.RegMirror));
  if (!error.empty()) {
    ShowEditingError(error);
  }
}

void TForm1::BtnLoadClick() {
  const std::optional<std::string> name =
      dialogs_.AskOpenFileName(ConfigurationFileDialog(/*confirmOverwrite=*/false));
  if (!name) {
    return;
  }
  const chip::ConfigurationFileContent content = chip::ReadConfigurationFile(PathFromText(*name));
  if (!content.error.empty()) {
    ShowEditingError(content.error);
    return;
  }
  chip::PutConfiguration(state_, content.words);
  // The controls show what is loaded before anything reaches the chip.
  ShowConfiguration();
  if (!chip::WriteConfiguration(link_)) {
    // RegMirror holds the file's values, not what the chip holds now.
    ShowEditingError(chip::kConfigurationNotWrittenText);
    ReloadConfiguration();
    return;
  }
  ShowConfiguration();
}

}  // namespace orvexa
