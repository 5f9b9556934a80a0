#pragma once

namespace orvexa::widgets {

// The busy cursor over every window of the program for as long as it lives:
// made where a handler starts a stretch of link traffic that can last beyond
// a glance (register writes and reads, whose replies may take up to their
// windows), and ended before anything asks the user to act.
class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace orvexa::widgets
