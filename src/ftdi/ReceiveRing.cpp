/*
 * Stores bytes in a circle described by the oldest byte's index and a count; Append writes behind
 * them, Take advances the index.
 */
#include "ftdi/ReceiveRing.h"

#include <algorithm>

namespace orvexa::ftdi {

// At least one byte, since the index arithmetic divides by the capacity.
ReceiveRing::ReceiveRing(std::size_t capacity) : storage_(std::max<std::size_t>(capacity, 1)) {}

std::size_t ReceiveRing::Append(const std::uint8_t* data, std::size_t count) {
  const std::size_t fitting = std::min(count, Capacity() - size_);
  dropped_ += count - fitting;
  // With capacity 8, head 6 and size 1 the tail is 7: three new bytes go one to index 7 and two to
  // indexes 0 and 1.
  std::size_t tail = (head_ + size_) % Capacity();
  std::size_t copied = 0;
  while (copied < fitting) {
    // Up to the end of the storage, then from its start.
    const std::size_t run = std::min(fitting - copied, Capacity() - tail);
    std::copy_n(data + copied, run, storage_.begin() + static_cast<std::ptrdiff_t>(tail));
    copied += run;
    tail = (tail + run) % Capacity();
  }
  size_ += fitting;
  return fitting;
}

std::size_t ReceiveRing::Take(std::uint8_t* buffer, std::size_t count) {
  const std::size_t taking = std::min(count, size_);
  std::size_t copied = 0;
  while (copied < taking) {
    const std::size_t run = std::min(taking - copied, Capacity() - head_);
    std::copy_n(storage_.begin() + static_cast<std::ptrdiff_t>(head_), run, buffer + copied);
    copied += run;
    head_ = (head_ + run) % Capacity();
  }
  size_ -= taking;
  return taking;
}

void ReceiveRing::Clear() {
  // The count of dropped bytes is kept.
  head_ = 0;
  size_ = 0;
}

}  // namespace orvexa::ftdi
