#pragma once

#include <chrono>

#include "ftdi/D2xxAbi.h"

namespace orvexa::ftdi {

// What the vendor's library signals when bytes arrive on one open device
// (FT_SetEventNotification with FT_EVENT_RXCHAR): a Win32 event on Windows,
// elsewhere the library's event handle, a condition variable with its mutex.
// It must outlive the device's handle in the library.
class D2xxReceiveEvent {
 public:
  using Deadline = std::chrono::steady_clock::time_point;

  D2xxReceiveEvent();
  ~D2xxReceiveEvent();
  D2xxReceiveEvent(const D2xxReceiveEvent&) = delete;
  D2xxReceiveEvent& operator=(const D2xxReceiveEvent&) = delete;

  // False when the system could not make it.
  bool Ready() const { return ready_; }
  // The parameter FT_SetEventNotification takes.
  void* NotificationParameter();
  // Sleeps until the library signals or the deadline passes. Outside
  // Windows a signal given while nobody waits is lost, so the caller looks at
  // the queue before each wait and bounds the wait.
  void Wait(Deadline deadline);

 private:
#ifdef _WIN32
  void* event_ = nullptr;
#else
  d2xx::EventHandle handle_{};
#endif
  bool ready_ = false;
};

}  // namespace orvexa::ftdi
