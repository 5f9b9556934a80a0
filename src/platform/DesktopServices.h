#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvexa::platform {

// A running screen saver, as far as the program wakes it when the encoder
// moves: whether one runs, its window, and a harmless key press to end it.
class ScreenSaver {
 public:
  static constexpr std::intptr_t kNoWindow = -1;

  virtual ~ScreenSaver() = default;
  // Whether a screen saver runs; nothing when the system could not tell.
  virtual std::optional<bool> IsRunning() = 0;
  // The running screen saver's window, or kNoWindow.
  virtual std::intptr_t FindScreenSaverWindow() = 0;
  // A Shift key press and release sent to the window, each synchronously.
  virtual void SendShiftKey(std::intptr_t window) = 0;
};

// Opens an address in the user's default browser.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual void Open(const std::string& url) = 0;
};

}  // namespace orvexa::platform
