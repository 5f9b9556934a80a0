#include "app/VirtualPace.h"

#include <QTimer>

#include <utility>

#include "link/USBtoOrvexa_Variables.h"
#include "mainwindow/USBtoOrvexa_Main.h"
#include "platform/VirtualClock.h"

namespace orvexa::app {

VirtualPace::VirtualPace(mainwindow::TForm1& window, const link::SharedState& state,
                         platform::VirtualClock& clock, std::function<bool()> fast)
    : QObject(&window),
      window_(window),
      state_(state),
      clock_(clock),
      fast_(std::move(fast)),
      timer_(new QTimer(this)),
      intervalMs_(static_cast<std::uint32_t>(window.Timer1->interval())) {
  window_.Timer1->stop();
  nextTick_ = clock_.TickCount() + intervalMs_;
  timer_->setInterval(0);
  connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
  timer_->start();
}

void VirtualPace::Tick() {
  // A tick that runs while an earlier one waits in a message box returns at
  // once: the program's time does not move for it.
  if (!state_.PollBusy) {
    // Unsigned arithmetic: a wrap of the tick count does no harm.
    const std::uint32_t ahead = nextTick_ - clock_.TickCount();
    if (ahead > 0 && ahead <= intervalMs_) {
      clock_.AdvanceMs(ahead);
    } else {
      nextTick_ = clock_.TickCount();
    }
    nextTick_ += intervalMs_;
  }
  window_.Timer1Timer();
  if (timer_->interval() == 0 && fast_ && !fast_()) {
    timer_->setInterval(static_cast<int>(intervalMs_));
  }
}

}  // namespace orvexa::app
