#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvexa::fuzz {

// A fuzz input read from its start: the operations, their arguments and the
// box's replies come out of it in the order the program asks for them. At
// its end every byte reads as 0 and every run of bytes as empty.
class ByteStream {
 public:
  ByteStream(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool AtEnd() const { return position_ >= size_; }

  std::uint8_t Next() { return AtEnd() ? 0 : data_[position_++]; }

  std::uint16_t NextWord() {
    const std::uint8_t high = Next();
    return static_cast<std::uint16_t>(high << 8 | Next());
  }

  // Up to `count` bytes, fewer when the input ends first.
  std::vector<std::uint8_t> Take(std::size_t count) {
    const std::size_t taken = std::min(count, size_ - std::min(position_, size_));
    std::vector<std::uint8_t> bytes(data_ + position_, data_ + position_ + taken);
    position_ += taken;
    return bytes;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

}  // namespace orvexa::fuzz
