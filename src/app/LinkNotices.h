#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace orvexa::mainwindow {
class TForm1;
}  // namespace orvexa::mainwindow

namespace orvexa::app {

// Takes the link's notices (a replay that left its capture) from whichever
// thread they come and shows each once in the main window's status line,
// from the window's event loop, so that a notice given in the middle of a
// poll tick changes nothing under it; each is also written to stderr.
// Notices that come before the window is there wait for it.
class LinkNotices {
 public:
  // Any thread.
  void Post(const std::string& message);
  // The window's thread: the window to show the notices on from now on, or
  // null before it goes.
  void ShowOn(mainwindow::TForm1* window);

 private:
  // With the mutex held.
  void Deliver(const std::string& message);

  std::mutex mutex_;
  mainwindow::TForm1* window_ = nullptr;
  std::vector<std::string> waiting_;
};

}  // namespace orvexa::app
