/*
 * Pairs one push on Qt's override cursor stack with one pop, so instances can nest.
 */
#include "widgets/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace orvexa::widgets {

BusyCursor::BusyCursor() {
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor() {
  QGuiApplication::restoreOverrideCursor();
}

}  // namespace orvexa::widgets
