// Storing the configuration in the chip's EEPROM and making the chip take it
// again.
#include "chip/EepromTransfer.h"
#include "mainwindow/USBtoOrvexa_Main.h"
#include "widgets/BusyCursor.h"
#include "widgets/GlyphButton.h"

namespace orvexa::mainwindow {

void TForm1::BtnProgClick() {
  BtnProg->setEnabled(false);
  WaitPollIdle();
  chip::ProgramOutcome outcome = chip::ProgramOutcome::NotWritten;
  {
    const widgets::BusyCursor busy;
    outcome = chip::ProgramEeprom(link_);
  }
  if (outcome != chip::ProgramOutcome::Programmed) {
    ShowEditingError(chip::ProgramFailureText(outcome));
  }
  ShowConfiguration();
  if (outcome == chip::ProgramOutcome::Programmed) {
    ShowStatusNote(QStringLiteral("EEPROM programmed and verified"));
  }
  BtnProg->setEnabled(true);
}

// Unlike programming, reading does not wait for a running poll tick.
void TForm1::BtnReadClick() {
  BtnRead->setEnabled(false);
  bool read = false;
  {
    const widgets::BusyCursor busy;
    read = chip::ReadEepromConfiguration(link_);
  }
  if (read) {
    ShowConfiguration();
    ShowStatusNote(QStringLiteral("Configuration read from the EEPROM"));
  } else {
    ShowEditingError(chip::kEepromReadingFailedText);
  }
  BtnRead->setEnabled(true);
}

}  // namespace orvexa::mainwindow
