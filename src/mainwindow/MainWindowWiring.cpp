// The controls' events and the handlers they run.
#include <QPushButton>

#include "USBtoOrvexa_Main.h"

namespace orvexa {

void TForm1::WireHandlers() {
  connect(BtnZeroCurrentPos, &QPushButton::clicked, this, [this] { BtnZeroCurrentPosClick(); });
}

}  // namespace orvexa
