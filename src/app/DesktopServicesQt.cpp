#include "DesktopServicesQt.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#ifdef _WIN32
#include <windows.h>
#else
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#endif

namespace orvexa {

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

std::optional<bool> SystemScreenSaver::IsRunning() {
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

void SystemScreenSaver::SendShiftKey(std::intptr_t window) {
  const HWND target = reinterpret_cast<HWND>(window);
  SendMessageW(target, WM_KEYDOWN, VK_SHIFT, 0);
  SendMessageW(target, WM_KEYUP, VK_SHIFT, 0);
}

#else

namespace {

// The freedesktop screen saver service; it has no window of its own, so its
// "window" is a token that stands for the service.
constexpr std::intptr_t kServiceToken = 0;

QDBusInterface ScreenSaverService() {
  return QDBusInterface("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                        "org.freedesktop.ScreenSaver", QDBusConnection::sessionBus());
}

}  // namespace

std::optional<bool> SystemScreenSaver::IsRunning() {
  QDBusInterface service = ScreenSaverService();
  if (!service.isValid()) {
    return std::nullopt;
  }
  const QDBusReply<bool> active = service.call("GetActive");
  if (!active.isValid()) {
    return std::nullopt;
  }
  return active.value();
}

std::intptr_t SystemScreenSaver::FindScreenSaverWindow() {
  return IsRunning().value_or(false) ? kServiceToken : kNoWindow;
}

void SystemScreenSaver::SendShiftKey(std::intptr_t) {
  QDBusInterface service = ScreenSaverService();
  if (service.isValid()) {
    service.call("SimulateUserActivity");
  }
}

#endif

void DesktopUrlOpener::Open(const std::string& url) {
  QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

}  // namespace orvexa
