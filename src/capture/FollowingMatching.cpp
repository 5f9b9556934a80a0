#include "capture/FollowingMatching.h"

#include <algorithm>
#include <cstdlib>

#include "capture/CallComparison.h"

namespace orvexa::capture {

FollowingMatching::FollowingMatching(const std::vector<DriverCall>& calls, std::int64_t toleranceUs)
    : calls_(calls),
      toleranceUs_(toleranceUs),
      nextRequest_(calls.size(), calls.size()),
      used_(calls.size(), false) {
  std::size_t next = calls.size();
  for (std::size_t i = calls.size(); i-- > 0;) {
    nextRequest_[i] = next;
    if (IsRequest(calls[i].kind)) {
      next = i;
    }
  }
  // The replay's first call is placed at the capture's first call.
  if (!calls.empty()) {
    offsetUs_ = calls.front().startUs;
  }
}

bool FollowingMatching::Exhausted() const {
  return std::find(used_.begin() + static_cast<std::ptrdiff_t>(floor_), used_.end(), false) ==
         used_.end();
}

void FollowingMatching::DropBefore(std::int64_t placeUs) {
  while (floor_ < calls_.size() && (used_[floor_] || calls_[floor_].startUs < placeUs)) {
    ++floor_;
  }
  passed_ = std::max(passed_, floor_);
}

std::optional<std::size_t> FollowingMatching::FindNearest(const DriverCall& made,
                                                          std::int64_t placeUs,
                                                          bool request) const {
  std::optional<std::size_t> nearest;
  std::int64_t nearestDistance = 0;
  for (std::size_t i = floor_; i < calls_.size() && calls_[i].startUs <= placeUs + toleranceUs_;
       ++i) {
    if (used_[i] || IsRequest(calls_[i].kind) != request || !SameCall(made, calls_[i], false)) {
      continue;
    }
    const std::int64_t distance = std::abs(calls_[i].startUs - placeUs);
    if (!nearest || distance < nearestDistance) {
      nearest = i;
      nearestDistance = distance;
    }
  }
  return nearest;
}

std::optional<std::size_t> FollowingMatching::FindInExchange(const DriverCall& made) const {
  if (!exchange_) {
    return std::nullopt;
  }
  for (std::size_t i = *exchange_ + 1; i < nextRequest_[*exchange_]; ++i) {
    if (!used_[i] && SameCall(made, calls_[i], false)) {
      return i;
    }
  }
  return std::nullopt;
}

const DriverCall* FollowingMatching::Use(std::size_t index) {
  used_[index] = true;
  passed_ = std::max(passed_, index + 1);
  return &calls_[index];
}

const DriverCall* FollowingMatching::Match(const DriverCall& made, std::int64_t replayUs) {
  const std::int64_t placeUs = PlaceUs(replayUs);
  DropBefore(placeUs - toleranceUs_);
  if (IsRequest(made.kind)) {
    const std::optional<std::size_t> found = FindNearest(made, placeUs, true);
    if (!found) {
      return nullptr;
    }
    // The program has gone past the earlier exchanges of the same request.
    for (std::size_t i = floor_; i < *found; ++i) {
      if (IsRequest(calls_[i].kind) && SameCall(made, calls_[i], false)) {
        used_[i] = true;
      }
    }
    exchange_ = *found;
    offsetUs_ = calls_[*found].startUs - replayUs;
    return Use(*found);
  }
  if (const std::optional<std::size_t> found = FindInExchange(made)) {
    for (std::size_t i = *exchange_ + 1; i < *found; ++i) {
      used_[i] = true;
    }
    return Use(*found);
  }
  if (const std::optional<std::size_t> found = FindNearest(made, placeUs, false)) {
    return Use(*found);
  }
  return nullptr;
}

}  // namespace orvexa::capture
