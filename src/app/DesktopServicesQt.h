#pragma once

#include "DesktopServices.h"

namespace orvexa {

// The running screen saver: on Linux the desktop's screen saver service on
// the session bus (is it active? then simulate user activity); on Windows
// the system's screen saver window and a Shift key press.
class SystemScreenSaver final : public ScreenSaver {
 public:
  std::optional<bool> IsRunning() override;
  std::intptr_t FindScreenSaverWindow() override;
  void SendShiftKey(std::intptr_t window) override;
};

// The default browser, through the desktop.
class DesktopUrlOpener final : public UrlOpener {
 public:
  void Open(const std::string& url) override;
};

}  // namespace orvexa
