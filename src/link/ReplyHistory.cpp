#include "link/ReplyHistory.h"

#include <algorithm>

namespace orvexa::link {

void ReplyHistory::Record(bool onTime) {
  onTime_[next_] = onTime;
  next_ = (next_ + 1) % kLength;
  count_ = std::min(count_ + 1, kLength);
}

void ReplyHistory::Clear() {
  next_ = 0;
  count_ = 0;
}

std::size_t ReplyHistory::Failed() const {
  // The entries fill from the start, so the first count_ are the recorded ones.
  return static_cast<std::size_t>(
      std::count(onTime_.begin(), onTime_.begin() + static_cast<std::ptrdiff_t>(count_), false));
}

bool ReplyHistory::LastOnTime() const {
  return count_ > 0 && onTime_[(next_ + kLength - 1) % kLength];
}

}  // namespace orvexa::link
