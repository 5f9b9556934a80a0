// The controls' events and the handlers they run. Check boxes and radio
// buttons run their handlers on every real change of their state, by a click
// or by code.
#include <QPushButton>
#include <QRadioButton>

#include "mainwindow/USBtoOrvexa_Main.h"
#include "widgets/CheckedHandlers.h"

namespace orvexa::mainwindow {

void TForm1::WireHandlers() {
  connect(Btn_AR_pos, &QPushButton::clicked, this, [this] { Btn_AR_posClick(); });
  widgets::OnBecameChecked(RbNumber, [this] { RbNumberClick(); });
  widgets::OnBecameChecked(Rbdegrees, [this] { RbdegreesClick(); });
  connect(BtnZeroCurrentPos, &QPushButton::clicked, this, [this] { BtnZeroCurrentPosClick(); });
  WireMonitoringHandlers();
  WireEditingHandlers();
}

}  // namespace orvexa::mainwindow
