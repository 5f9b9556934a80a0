/*
 * Turns SIGTERM and SIGINT into an ordinary close of the window. The handler only writes a byte
 * into a pipe; a socket notifier on the read end then fires in the message loop, and the closing
 * runs there. On Windows the function does nothing.
 */
#include "app/TerminationSignals.h"

#include <QCoreApplication>
#include <QWidget>

#ifndef _WIN32
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <csignal>
#endif

namespace orvexa::app {

#ifndef _WIN32

namespace {

// The pipe through which the signal handler wakes the message loop: writing
// one byte is all a handler may safely do.
int wakePipe[2] = {-1, -1};

void WakeLoop(int) {
  const char byte = 1;
  [[maybe_unused]] const auto written = write(wakePipe[1], &byte, 1);
}

}  // namespace

void CloseOnTerminationSignal(QWidget& window) {
  if (wakePipe[0] < 0) {
    if (pipe(wakePipe) != 0) {
      return;
    }
    fcntl(wakePipe[0], F_SETFD, FD_CLOEXEC);
    fcntl(wakePipe[1], F_SETFD, FD_CLOEXEC);
    // With a full pipe the write then fails at once instead of blocking inside the handler; the
    // bytes already waiting still wake the loop.
    fcntl(wakePipe[1], F_SETFL, O_NONBLOCK);
  }
  auto* notifier = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, &window);
  QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window, notifier] {
    char byte = 0;
    [[maybe_unused]] const auto read = ::read(wakePipe[0], &byte, 1);
    // Off while the window closes: a dialog opened from there runs its own loop, in which a second
    // signal would start another close.
    notifier->setEnabled(false);
    if (window.close()) {
      QCoreApplication::quit();
    } else {
      notifier->setEnabled(true);
    }
  });

  struct sigaction action = {};
  action.sa_handler = WakeLoop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

#else

void CloseOnTerminationSignal(QWidget&) {}

#endif

}  // namespace orvexa::app
