/*
 * Answers the calls of a running program from a capture, by kind, arguments and time. Match turns
 * the replay's time into a place in the capture, drops what lies too far behind it, tries the rest
 * of the current exchange and then the nearest similar call. Use records the answer and moves the
 * exchange on. The searches rely on the calls being in order of start time.
 */
#include "capture/FollowingMatching.h"

#include <algorithm>
#include <cstdlib>

#include "capture/CallComparison.h"

namespace orvexa::capture {

// Only a reference to the calls is kept, so the vector must outlive this object and stay
// unchanged. With a first call at 5000 us, a replay time of 0 is place 5000.
FollowingMatching::FollowingMatching(const std::vector<DriverCall>& calls, std::int64_t toleranceUs)
    : calls_(calls), toleranceUs_(toleranceUs), used_(calls.size(), false) {
  if (!calls.empty()) {
    offsetUs_ = calls.front().startUs;
  }
}

bool FollowingMatching::Exhausted() const {
  return std::find(used_.begin() + static_cast<std::ptrdiff_t>(floor_), used_.end(), false) ==
         used_.end();
}

void FollowingMatching::DropBefore(std::int64_t placeUs) {
  // With a place of 10000 and a tolerance of 2000, an unused call at 7999 is dropped and one at
  // 8000 stops the loop. floor_ never moves back.
  while (floor_ < calls_.size() && (used_[floor_] || calls_[floor_].startUs < placeUs)) {
    ++floor_;
  }
  passed_ = std::max(passed_, floor_);
}

std::optional<std::size_t> FollowingMatching::FindNearest(const DriverCall& made,
                                                          std::int64_t placeUs) const {
  std::optional<std::size_t> nearest;
  std::int64_t nearestDistance = 0;
  for (std::size_t i = floor_; i < calls_.size() && calls_[i].startUs <= placeUs + toleranceUs_;
       ++i) {
    if (used_[i] || !SameCall(made, calls_[i], false)) {
      continue;
    }
    const std::int64_t distance = std::abs(calls_[i].startUs - placeUs);
    // At equal distance the earlier call wins: for place 1000, calls at 900 and 1100 give the one
    // at 900.
    if (nearest && distance >= nearestDistance) {
      if (calls_[i].startUs >= placeUs) {
        break;  // the calls are in time order: the rest are further away
      }
      continue;
    }
    nearest = i;
    nearestDistance = distance;
  }
  return nearest;
}

std::optional<std::size_t> FollowingMatching::FindInExchange(const DriverCall& made) const {
  if (!exchangeNext_ || IsRequest(made.kind)) {
    return std::nullopt;
  }
  // If a Write was answered by call 4, followed by a poll 5, a Read 6 and a Write 7, a Read gets
  // call 6 however far its time is from the place. The search never goes past call 7.
  for (std::size_t i = std::max(*exchangeNext_, floor_);
       i < calls_.size() && !IsRequest(calls_[i].kind); ++i) {
    if (!used_[i] && SameCall(made, calls_[i], false)) {
      return i;
    }
  }
  return std::nullopt;
}

const DriverCall* FollowingMatching::Use(std::size_t index) {
  used_[index] = true;
  // An answer may lie before one given earlier, so the count only grows.
  passed_ = std::max(passed_, index + 1);
  exchangeNext_ = index + 1;
  return &calls_[index];
}

const DriverCall* FollowingMatching::Match(const DriverCall& made, std::int64_t replayUs) {
  const std::int64_t placeUs = PlaceUs(replayUs);
  DropBefore(placeUs - toleranceUs_);
  if (const std::optional<std::size_t> inExchange = FindInExchange(made)) {
    return Use(*inExchange);
  }
  const std::optional<std::size_t> found = FindNearest(made, placeUs);
  if (!found) {
    return nullptr;
  }
  // With like polls at 100, 200 and 300 and the last chosen, the first two are used up, so a later
  // poll cannot be given an older answer.
  for (std::size_t i = floor_; i < *found; ++i) {
    if (!used_[i] && SameCall(made, calls_[i], false)) {
      used_[i] = true;
    }
  }
  return Use(*found);
}

}  // namespace orvexa::capture
