#pragma once

#include <cstdint>
#include <optional>

#include "platform/Clock.h"
#include "platform/DesktopServices.h"

namespace orvexa::app {

// The running screen saver: on Linux the desktop's screen saver service on
// the session bus (is it active? then simulate user activity); on Windows
// the system's screen saver window and a Shift key press.
class SystemScreenSaver final : public platform::ScreenSaver {
 public:
  // The readout asks on every tick while the encoder turns, and on Linux
  // each question is a blocking round trip to the session bus. The answer is
  // kept for this long of the clock, and forgotten once the screen saver has
  // been woken.
  static constexpr std::uint32_t kAnswerLifetimeMs = 1000;

  explicit SystemScreenSaver(platform::Clock& clock) : clock_(clock) {}

  std::optional<bool> IsRunning() override;
  std::intptr_t FindScreenSaverWindow() override;
  void SendShiftKey(std::intptr_t window) override;

 private:
  // The system's answer, asked afresh.
  static std::optional<bool> AskIsRunning();
  static void SendShiftKeyTo(std::intptr_t window);

  platform::Clock& clock_;
  bool answerKept_ = false;
  std::optional<bool> answer_;
  std::uint32_t answeredAt_ = 0;
};

// The default browser, through the desktop.
class DesktopUrlOpener final : public platform::UrlOpener {
 public:
  void Open(const std::string& url) override;
};

}  // namespace orvexa::app
