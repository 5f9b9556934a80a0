// The readout over an outage of the box: why no readout is made, told to
// the Chart window for its recording; a recording's readout resumed on its
// own once the box is back; and another box taken in place of the one in
// use, named.
#include <QCheckBox>

#include <utility>

#include "chart/ChartWindow.h"
#include "chart/RecordingBar.h"
#include "link/InterfaceLink.h"
#include "mainwindow/USBtoOrvexa_Main.h"

namespace orvexa::mainwindow {

TForm1::PollState TForm1::HoldReadoutOverOutage(PollState found) {
  const PollState before = std::exchange(lastPollState_, found);
  if (found == PollState::NoInterface) {
    // A recording is the user's request to keep reading: the unticking of
    // "Continuously refreshed" that follows is undone when the box is back.
    if (before != PollState::NoInterface && CbBeriSkoz->isChecked() &&
        Chart->Recording->Recording()) {
      recordingOutage_ = RecordingOutage{boxInUse_, before == PollState::ChipPowered};
    }
    return found;
  }
  if (!recordingOutage_) {
    return found;
  }
  // Only for the box that was in use, and only while the recording runs: a
  // supply of another box is not switched on unasked.
  if (!Chart->Recording->Recording() || boxInUse_ != recordingOutage_->box) {
    recordingOutage_.reset();
    return found;
  }
  bool switchedOn = false;
  if (found == PollState::ChipNotPowered && recordingOutage_->supplyWasOn) {
    if (recordingOutage_->powerOnTried) {
      return found;  // the recording's bar tells that the chip is not powered
    }
    // A box plugged in again comes back with the supply off.
    recordingOutage_->powerOnTried = true;
    link_.PowerOn();
    if (!state_.ChipPowered) {
      return found;
    }
    found = PollState::ChipPowered;
    lastPollState_ = found;
    switchedOn = true;
  }
  CbBeriSkoz->setChecked(true);
  recordingOutage_.reset();
  if (found == PollState::ChipPowered) {
    Chart->ReadoutsResumed(switchedOn ? "the box is back; the supply was switched on and "
                                        "Continuously refreshed ticked again"
                                      : "the box is back; Continuously refreshed ticked again");
  }
  return found;
}

void TForm1::TellChartWhyNoReadout(PollState found) {
  switch (found) {
    case PollState::NoInterface:
      Chart->NoReadouts("the box is unplugged");
      break;
    case PollState::ChipNotPowered:
      Chart->NoReadouts("the chip is not powered");
      break;
    case PollState::ChipPowered:
      Chart->NoReadouts("Continuously refreshed is off");
      break;
  }
}

void TForm1::NoteBoxInUse() {
  if (state_.FTHandle == 0 || boxInUse_ == state_.LastOpenedSerial) {
    return;
  }
  const std::optional<std::string> previous = std::exchange(boxInUse_, state_.LastOpenedSerial);
  if (!previous) {
    return;  // the first box of the run
  }
  // The readouts go on from another chip: nothing may join them to the
  // first one's unnoticed.
  const std::string change = "Box " + state_.LastOpenedSerial + " in place of " + *previous;
  ShowStatusNote(
      QString::fromStdString("Box " + state_.LastOpenedSerial + " taken in place of " + *previous));
  Chart->MarkChange(change);
}

}  // namespace orvexa::mainwindow
