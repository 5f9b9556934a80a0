#pragma once

#include <QObject>

#include <cstdint>
#include <functional>

class QTimer;

namespace orvexa::platform {
class VirtualClock;
}  // namespace orvexa::platform
namespace orvexa::link {
struct SharedState;
}  // namespace orvexa::link
namespace orvexa::mainwindow {
class TForm1;
}  // namespace orvexa::mainwindow

namespace orvexa::app {

// Runs the main window's poll cycle on a virtual clock as fast as the
// computer goes (a replay with --fast): the poll timer is stopped, and a
// timer of its own runs the ticks one after the other, the clock moved on
// to each tick's time, one poll interval after the last tick's, or at once
// when that tick took longer. While a tick waits in a message box the clock
// stands still. Once `fast` says no more (the replay has left its capture),
// the ticks come at the poll timer's pace in real time, still moving the
// clock as they go.
class VirtualPace : public QObject {
  Q_OBJECT

 public:
  VirtualPace(mainwindow::TForm1& window, const link::SharedState& state,
              platform::VirtualClock& clock, std::function<bool()> fast);

  // One tick: what the timer runs.
  void Tick();

 private:
  mainwindow::TForm1& window_;
  const link::SharedState& state_;
  platform::VirtualClock& clock_;
  std::function<bool()> fast_;
  QTimer* timer_ = nullptr;
  std::uint32_t intervalMs_ = 0;
  // The tick count at which the next tick is due.
  std::uint32_t nextTick_ = 0;
};

}  // namespace orvexa::app
