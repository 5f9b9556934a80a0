#pragma once

#include <QList>
#include <QWidget>

#include <memory>

class QTimer;
class QWindow;

namespace orvexa::sim {
class SimDriver;
}

namespace orvexa::bench {

class BenchPanel;
class BenchTarget;

// The "Virtual bench" window of the demo: it drives the simulated hardware
// (boxes, bus, magnet, faults) and shows the selected chip's registers and
// the last commands on the wire. It works on the simulator alone, never on
// the program's windows, so the program meets only states that real hardware
// can be in.
class VirtualBench final : public QWidget {
  Q_OBJECT

 public:
  // The live parts follow at this pace while the window is shown; the main
  // window polls every 50 ms on the same thread, so a refresh stays cheap.
  static constexpr int kRefreshIntervalMs = 100;

  explicit VirtualBench(sim::SimDriver& driver, QWidget* parent = nullptr);
  ~VirtualBench() override;

  // Follows what changed on its own or through the program.
  void Refresh();
  BenchTarget& Target() { return *target_; }

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // Shows the selection afresh in every panel.
  void Reload();
  // Keeps the bench usable while the program shows a modal box.
  void StayUsableBeside(QWindow* modal);
  void LeaveClosedModal();

  std::unique_ptr<BenchTarget> target_;
  QList<BenchPanel*> panels_;
  QTimer* refreshTimer_;
};

}  // namespace orvexa::bench
