#include "bench/VirtualBench.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "bench/AngleErrorPanel.h"
#include "bench/BenchTarget.h"
#include "bench/BoxPanel.h"
#include "bench/BusPanel.h"
#include "bench/FaultsPanel.h"
#include "bench/MagnetPanel.h"
#include "bench/RegisterView.h"
#include "bench/WireLog.h"

namespace orvexa::bench {

VirtualBench::VirtualBench(sim::SimDriver& driver, QWidget* parent)
    : QWidget(parent, Qt::Window),
      target_(std::make_unique<BenchTarget>(driver)),
      refreshTimer_(new QTimer(this)) {
  setWindowTitle(QStringLiteral("Virtual bench"));
  setObjectName("VirtualBench");
  // The program ends with its main window; the bench never keeps it running.
  setAttribute(Qt::WA_QuitOnClose, false);

  auto* hardware = new QVBoxLayout;
  auto* views = new QVBoxLayout;
  const auto add = [this](QVBoxLayout* column, BenchPanel* panel) {
    column->addWidget(panel);
    panels_.append(panel);
    connect(panel, &BenchPanel::SelectionChanged, this, &VirtualBench::Reload);
  };
  add(hardware, new BoxPanel(*target_));
  add(hardware, new BusPanel(*target_));
  add(hardware, new MagnetPanel(*target_));
  add(hardware, new AngleErrorPanel(*target_));
  add(hardware, new FaultsPanel(*target_));
  hardware->addStretch();
  add(views, new RegisterView(*target_));
  add(views, new WireLog(*target_));
  views->addStretch();

  auto* columns = new QHBoxLayout(this);
  columns->addLayout(hardware, 1);
  columns->addLayout(views);
  setFixedSize(sizeHint());

  refreshTimer_->setInterval(kRefreshIntervalMs);
  connect(refreshTimer_, &QTimer::timeout, this, &VirtualBench::Refresh);
  Reload();
}

VirtualBench::~VirtualBench() = default;

void VirtualBench::Reload() {
  for (BenchPanel* panel : panels_) {
    panel->Reload();
  }
}

void VirtualBench::Refresh() {
  LeaveClosedModal();
  for (BenchPanel* panel : panels_) {
    panel->Refresh();
  }
}

bool VirtualBench::event(QEvent* event) {
  if (event->type() == QEvent::WindowBlocked) {
    StayUsableBeside(QGuiApplication::modalWindow());
  }
  return QWidget::event(event);
}

void VirtualBench::StayUsableBeside(QWindow* modal) {
  // The bench stands for the desk with the hardware on it, which a message
  // box of the program cannot hold: a user pulls a chip or the cable while a
  // warning is open (and the poll cycle warns again every second while two
  // chips answer). Qt blocks every window but the modal box's own family, so
  // the bench joins that family for as long as the box is up.
  QWindow* bench = windowHandle();
  if (modal == nullptr || bench == nullptr || modal == bench) {
    return;
  }
  bench->setTransientParent(modal);
}

void VirtualBench::LeaveClosedModal() {
  // Qt tells the blocked windows when a modal box goes, not its family.
  QWindow* bench = windowHandle();
  if (bench != nullptr && bench->transientParent() != nullptr &&
      !bench->transientParent()->isVisible()) {
    bench->setTransientParent(nullptr);
  }
}

void VirtualBench::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Refresh();
  refreshTimer_->start();
}

void VirtualBench::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  refreshTimer_->stop();
}

}  // namespace orvexa::bench
