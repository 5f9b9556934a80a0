// A passing note of success over the status bar: the operation's result is
// confirmed without a box to close, and the state texts return soon after.
#include "mainwindow/StatusBar.h"
#include "mainwindow/USBtoOrvexa_Main.h"
#include "platform/Clock.h"

namespace orvexa::mainwindow {

namespace {

// Shorter than 5 s, with room for the tick that takes the note away.
constexpr std::uint32_t kStatusNoteMs = 4000;
// Long enough to be read by someone who was not looking when it came.
constexpr std::uint32_t kLinkNoteMs = 15000;

}  // namespace

void TForm1::ShowStatusNote(const QString& text) {
  StBar1->ShowNote(text);
  statusNoteTick_ = services_.clock.TickCount();
  statusNoteMs_ = kStatusNoteMs;
}

void TForm1::ShowLinkNote(const QString& text) {
  StBar1->ShowNote(text, text);
  statusNoteTick_ = services_.clock.TickCount();
  statusNoteMs_ = kLinkNoteMs;
}

void TForm1::ExpireStatusNote() {
  if (statusNoteTick_ && services_.clock.TickCount() - *statusNoteTick_ >= statusNoteMs_) {
    StBar1->ClearNote();
    statusNoteTick_.reset();
  }
}

QString TForm1::StatusNote() const {
  return StBar1->Note();
}

}  // namespace orvexa::mainwindow
