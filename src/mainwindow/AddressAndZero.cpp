// The chip's bus address and zero position.
#include <QLineEdit>

#include "AddressAndZero.h"
#include "USBtoOrvexa_Main.h"
#include "UserDialogs.h"

namespace orvexa {

namespace {
constexpr const char* kErrorCaption = "Error";
}

// Also the analogue panel's zero spot: both make the current absolute
// position the zero position.
void TForm1::BtnZeroCurrentPosClick() {
  const chip::ZeroResult result = chip::ZeroAtCurrentPosition(link_);
  switch (result.outcome) {
    case chip::ZeroOutcome::NoOutputs:
      break;
    case chip::ZeroOutcome::Refused:
      dialogs_.ShowWarning(kErrorCaption, std::string(chip::kZeroChangeFailedText));
      break;
    case chip::ZeroOutcome::Zeroed:
      EdPosZ->setText(QString::fromStdString(result.zeroText));
      break;
  }
}

}  // namespace orvexa
