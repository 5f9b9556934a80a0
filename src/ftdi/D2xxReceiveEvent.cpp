#include "ftdi/D2xxReceiveEvent.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace orvexa::ftdi {

#ifdef _WIN32

D2xxReceiveEvent::D2xxReceiveEvent()
    // Auto-reset: a wait consumes the signal, and a signal given while
    // nobody waits stays until the next wait.
    : event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)), ready_(event_ != nullptr) {}

D2xxReceiveEvent::~D2xxReceiveEvent() {
  if (event_ != nullptr) {
    CloseHandle(static_cast<HANDLE>(event_));
  }
}

void* D2xxReceiveEvent::NotificationParameter() {
  return event_;
}

void D2xxReceiveEvent::Wait(Deadline deadline) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  WaitForSingleObject(static_cast<HANDLE>(event_),
                      static_cast<DWORD>(std::max<std::int64_t>(left.count(), 0)));
}

#else

D2xxReceiveEvent::D2xxReceiveEvent() {
  // The deadline is read on the monotonic clock, as steady_clock does.
  pthread_condattr_t attributes;
  if (pthread_condattr_init(&attributes) != 0) {
    return;
  }
  const bool condition = pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC) == 0 &&
                         pthread_cond_init(&handle_.eCondVar, &attributes) == 0;
  pthread_condattr_destroy(&attributes);
  if (!condition) {
    return;
  }
  if (pthread_mutex_init(&handle_.eMutex, nullptr) != 0) {
    pthread_cond_destroy(&handle_.eCondVar);
    return;
  }
  ready_ = true;
}

D2xxReceiveEvent::~D2xxReceiveEvent() {
  if (ready_) {
    pthread_mutex_destroy(&handle_.eMutex);
    pthread_cond_destroy(&handle_.eCondVar);
  }
}

void* D2xxReceiveEvent::NotificationParameter() {
  return &handle_;
}

void D2xxReceiveEvent::Wait(Deadline deadline) {
  const auto sinceEpoch = deadline.time_since_epoch();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
  timespec until{};
  until.tv_sec = static_cast<time_t>(seconds.count());
  until.tv_nsec = static_cast<long>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds).count());
  pthread_mutex_lock(&handle_.eMutex);
  // One signal, a time-out or a spurious wake-up: the caller looks again.
  pthread_cond_timedwait(&handle_.eCondVar, &handle_.eMutex, &until);
  pthread_mutex_unlock(&handle_.eMutex);
}

#endif

}  // namespace orvexa::ftdi
