#include "app/DesktopServicesQt.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#ifdef _WIN32
#include <windows.h>
#else
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#endif

namespace orvexa::app {

#ifdef _WIN32

namespace {

BOOL CALLBACK FindVisibleScreenSaver(HWND window, LPARAM result) {
  wchar_t className[256] = {};
  GetClassNameW(window, className, 255);
  if (wcscmp(className, L"WindowsScreenSaverClass") == 0 && IsWindow(window) &&
      IsWindowVisible(window)) {
    *reinterpret_cast<std::intptr_t*>(result) = reinterpret_cast<std::intptr_t>(window);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

std::optional<bool> SystemScreenSaver::AskIsRunning() {
  BOOL running = FALSE;
  if (!SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0)) {
    return std::nullopt;
  }
  return running != FALSE;
}

std::intptr_t SystemScreenSaver::FindScreenSaverWindow() {
  std::intptr_t result = kNoWindow;
  EnumWindows(FindVisibleScreenSaver, reinterpret_cast<LPARAM>(&result));
  return result;
}

void SystemScreenSaver::SendShiftKeyTo(std::intptr_t window) {
  const HWND target = reinterpret_cast<HWND>(window);
  SendMessageW(target, WM_KEYDOWN, VK_SHIFT, 0);
  SendMessageW(target, WM_KEYUP, VK_SHIFT, 0);
}

#else

namespace {

// The freedesktop screen saver service; it has no window of its own, so its
// "window" is a token that stands for the service.
constexpr std::intptr_t kServiceToken = 0;

// One blocking call of a method of the service. A plain message, not a
// QDBusInterface: that would first ask the service to describe itself, a
// second round trip to the bus on every check while the encoder turns.
QDBusMessage CallScreenSaver(const char* method) {
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    return QDBusMessage::createError(QDBusError::Disconnected, QString());
  }
  return bus.call(QDBusMessage::createMethodCall("org.freedesktop.ScreenSaver",
                                                 "/org/freedesktop/ScreenSaver",
                                                 "org.freedesktop.ScreenSaver", method));
}

}  // namespace

std::optional<bool> SystemScreenSaver::AskIsRunning() {
  const QDBusReply<bool> active = CallScreenSaver("GetActive");
  if (!active.isValid()) {
    return std::nullopt;
  }
  return active.value();
}

std::intptr_t SystemScreenSaver::FindScreenSaverWindow() {
  return IsRunning().value_or(false) ? kServiceToken : kNoWindow;
}

void SystemScreenSaver::SendShiftKeyTo(std::intptr_t) {
  CallScreenSaver("SimulateUserActivity");
}

#endif

std::optional<bool> SystemScreenSaver::IsRunning() {
  const std::uint32_t now = clock_.TickCount();
  if (!answerKept_ || now - answeredAt_ >= kAnswerLifetimeMs) {
    answer_ = AskIsRunning();
    answeredAt_ = now;
    answerKept_ = true;
  }
  return answer_;
}

void SystemScreenSaver::SendShiftKey(std::intptr_t window) {
  SendShiftKeyTo(window);
  // Woken, it no longer runs; the next check asks again.
  answerKept_ = false;
}

void DesktopUrlOpener::Open(const std::string& url) {
  QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

}  // namespace orvexa::app
