#include "BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace orvexa {

BusyCursor::BusyCursor() {
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor() {
  QGuiApplication::restoreOverrideCursor();
}

}  // namespace orvexa
