#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvexa::ftdi {

// A fixed-size ring of received bytes, oldest first. Like a device's receive
// buffer it takes no more when full: the bytes that do not fit are dropped and
// counted.
class ReceiveRing {
 public:
  explicit ReceiveRing(std::size_t capacity);

  std::size_t Size() const { return size_; }
  std::size_t Capacity() const { return storage_.size(); }
  // Bytes dropped because the ring was full, since it was made.
  std::uint64_t Dropped() const { return dropped_; }

  // Appends as many bytes as fit; returns how many did.
  std::size_t Append(const std::uint8_t* data, std::size_t count);
  // Moves up to `count` of the oldest bytes into `buffer`; returns how many.
  std::size_t Take(std::uint8_t* buffer, std::size_t count);
  void Clear();

 private:
  std::vector<std::uint8_t> storage_;
  std::size_t head_ = 0;  // index of the oldest byte
  std::size_t size_ = 0;
  std::uint64_t dropped_ = 0;
};

}  // namespace orvexa::ftdi
