#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "ftdi/FtStatus.h"
#include "ftdi/ReceiveRing.h"

namespace orvexa::ftdi {

// The receive side of an open device as the program sees it: one thread
// (the device's reader) appends what arrived, the program's thread asks how
// much waits, waits for bytes and takes them. A wait ends when enough bytes
// are there, its time is up or the device fails; it never lasts for ever.
class ReceiveQueue {
 public:
  static constexpr std::size_t kDefaultCapacity = 65536;

  explicit ReceiveQueue(std::size_t capacity = kDefaultCapacity);

  // From the reader.
  void Append(const std::uint8_t* data, std::size_t count);
  // The device is gone or broken: every later call reports `status` and a
  // waiting read returns at once.
  void Fail(FT_STATUS status);

  // From the program. FT_OK while the device works, else the failure.
  FT_STATUS Failure() const;
  std::size_t Size() const;
  // Waits until `count` bytes wait, `timeoutMs` passed (0: no waiting) or
  // the device failed; then returns how many bytes wait.
  std::size_t WaitFor(std::size_t count, std::uint32_t timeoutMs);
  // Waits as WaitFor does, then moves up to `count` bytes into `buffer` and
  // returns how many.
  std::size_t Take(std::uint8_t* buffer, std::size_t count, std::uint32_t timeoutMs);
  void Clear();

 private:
  // With the mutex held: waits for `count` bytes or a failure.
  void WaitLocked(std::unique_lock<std::mutex>& lock, std::size_t count, std::uint32_t timeoutMs);

  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  ReceiveRing ring_;
  FT_STATUS failure_ = FT_OK;
};

}  // namespace orvexa::ftdi
