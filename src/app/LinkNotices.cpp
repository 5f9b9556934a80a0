#include "app/LinkNotices.h"

#include <QMetaObject>
#include <QString>

#include <iostream>

#include "mainwindow/USBtoOrvexa_Main.h"

namespace orvexa::app {

void LinkNotices::Post(const std::string& message) {
  const std::lock_guard lock(mutex_);
  std::cerr << message << '\n';
  if (window_ == nullptr) {
    waiting_.push_back(message);
    return;
  }
  Deliver(message);
}

void LinkNotices::ShowOn(mainwindow::TForm1* window) {
  const std::lock_guard lock(mutex_);
  window_ = window;
  if (window_ == nullptr) {
    return;
  }
  for (const std::string& message : waiting_) {
    Deliver(message);
  }
  waiting_.clear();
}

void LinkNotices::Deliver(const std::string& message) {
  // Queued, also on the window's own thread; an event for a window that is
  // gone is dropped with it, and the window is never gone while it is set.
  mainwindow::TForm1* window = window_;
  QMetaObject::invokeMethod(
      window, [window, text = QString::fromStdString(message)] { window->ShowLinkNote(text); },
      Qt::QueuedConnection);
}

}  // namespace orvexa::app
