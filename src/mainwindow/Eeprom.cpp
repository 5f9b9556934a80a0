// Storing the configuration in the chip's EEPROM and making the chip take it
// again.
#include "EepromTransfer.h"
#include "GlyphButton.h"
#include "USBtoOrvexa_Main.h"

namespace orvexa {

void TForm1::BtnProgClick() {
  BtnProg->setEnabled(false);
  WaitPollIdle();
  const chip::ProgramOutcome outcome = chip::ProgramEeprom(link_);
  if (outcome != chip::ProgramOutcome::Programmed) {
    ShowEditingError(chip::ProgramFailureText(outcome));
  }
  ShowConfiguration();
  BtnProg->setEnabled(true);
}

// Unlike programming, reading does not wait for a running poll tick.
void TForm1::BtnReadClick() {
  BtnRead->setEnabled(false);
  if (chip::ReadEepromConfiguration(link_)) {
    ShowConfiguration();
  } else {
    ShowEditingError(chip::kEepromReadingFailedText);
  }
  BtnRead->setEnabled(true);
}

}  // namespace orvexa
