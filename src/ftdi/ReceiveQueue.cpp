/*
 * Guards the ring and the failure status with one mutex; Append and Fail change them and then wake
 * the threads waiting in WaitFor or Take.
 */
#include "ftdi/ReceiveQueue.h"

#include <chrono>

namespace orvexa::ftdi {

ReceiveQueue::ReceiveQueue(std::size_t capacity) : ring_(capacity) {}

void ReceiveQueue::Append(const std::uint8_t* data, std::size_t count) {
  {
    std::lock_guard lock(mutex_);
    ring_.Append(data, count);
  }
  // Notified after the lock is released, so a woken thread need not wait for it again.
  arrived_.notify_all();
}

void ReceiveQueue::Fail(FT_STATUS status) {
  {
    std::lock_guard lock(mutex_);
    failure_ = status;
  }
  arrived_.notify_all();
}

FT_STATUS ReceiveQueue::Failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

std::size_t ReceiveQueue::Size() const {
  std::lock_guard lock(mutex_);
  return ring_.Size();
}

void ReceiveQueue::WaitLocked(std::unique_lock<std::mutex>& lock, std::size_t count,
                              std::uint32_t timeoutMs) {
  // A `count` above the ring's capacity can never be met, so such a wait lasts its full time
  // unless the device fails.
  const auto enough = [this, count] { return ring_.Size() >= count || failure_ != FT_OK; };
  arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), enough);
}

std::size_t ReceiveQueue::WaitFor(std::size_t count, std::uint32_t timeoutMs) {
  std::unique_lock lock(mutex_);
  WaitLocked(lock, count, timeoutMs);
  return ring_.Size();
}

std::size_t ReceiveQueue::Take(std::uint8_t* buffer, std::size_t count, std::uint32_t timeoutMs) {
  std::unique_lock lock(mutex_);
  WaitLocked(lock, count, timeoutMs);
  // Hands over what is there even after a timeout or failure: 3 bytes when 10 were asked for and 3
  // came.
  return ring_.Take(buffer, count);
}

void ReceiveQueue::Clear() {
  std::lock_guard lock(mutex_);
  ring_.Clear();
}

}  // namespace orvexa::ftdi
