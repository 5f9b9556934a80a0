/*
 * Walks the captured calls in step with the program's, one position per match, and stops for good
 * at the first mismatch.
 */
#include "capture/StrictMatching.h"

#include "capture/CallComparison.h"

namespace orvexa::capture {

std::string ReplayDifference::Text() const {
  return "call " + std::to_string(callNumber) +
         " differs from the capture:\n  captured: " + captured + "\n  made:     " + made;
}

const DriverCall* StrictMatching::Match(const DriverCall& made) {
  if (difference_) {
    return nullptr;
  }
  // next_ is the index of the expected call and also the number matched so far.
  const std::uint64_t number = next_ + 1;
  if (next_ >= calls_.size()) {
    difference_ = ReplayDifference{number, "nothing: the capture ends", CallText(made)};
    return nullptr;
  }
  const DriverCall& captured = calls_[next_];
  if (!SameCall(made, captured, true)) {
    difference_ = ReplayDifference{number, CallText(captured), CallText(made)};
    return nullptr;
  }
  // Moves only on a match, so after a difference it still points at the call that was expected.
  ++next_;
  return &captured;
}

// With 3 captured calls and 2 matched, this reports call 3; with all 3 matched it returns the
// empty difference.
std::optional<ReplayDifference> StrictMatching::Check() const {
  if (difference_ || next_ >= calls_.size()) {
    return difference_;
  }
  return ReplayDifference{next_ + 1, CallText(calls_[next_]),
                          "nothing: the program made no more calls"};
}

}  // namespace orvexa::capture
