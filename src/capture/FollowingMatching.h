#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "capture/DriverCall.h"

namespace orvexa::capture {

// Following matching, for a program that runs on its own timer: its calls
// come in the capture's order only roughly (a once-a-second device list or
// bus scan may fall on another poll tick). The capture is cut into
// exchanges, each a request (see IsRequest) and the calls that follow it up
// to the next request.
//  - A request is answered by the captured exchange of the same request,
//    not used yet, that starts nearest to the replay's place in the capture
//    and within the tolerance of it; the place then moves to that exchange,
//    and the earlier exchanges of the same request are dropped.
//  - Any other call is answered by the first unused call of its kind and
//    arguments in the current exchange (the ones it skips are dropped), or,
//    failing that, the nearest such call within the tolerance.
// Calls that fall further behind the replay's place than the tolerance are
// dropped. The place moves on with the replay's own time between requests.
class FollowingMatching {
 public:
  FollowingMatching(const std::vector<DriverCall>& calls, std::int64_t toleranceUs);

  // The captured call that answers `made`, made `replayUs` into the replay;
  // null when the capture holds none near there.
  const DriverCall* Match(const DriverCall& made, std::int64_t replayUs);

  // The replay's place in the capture's time.
  std::int64_t PlaceUs(std::int64_t replayUs) const { return replayUs + offsetUs_; }
  // How many calls from the capture's start the replay has passed: used,
  // dropped or skipped.
  std::size_t Passed() const { return passed_; }
  // Whether every captured call was used or dropped.
  bool Exhausted() const;

 private:
  void DropBefore(std::int64_t placeUs);
  // The unused call nearest to the place that asks what `made` asks, among
  // the requests or among the others.
  std::optional<std::size_t> FindNearest(const DriverCall& made, std::int64_t placeUs,
                                         bool request) const;
  std::optional<std::size_t> FindInExchange(const DriverCall& made) const;
  const DriverCall* Use(std::size_t index);

  const std::vector<DriverCall>& calls_;
  const std::int64_t toleranceUs_;
  // For each call, the index of the next request after it (calls_.size()
  // when there is none).
  std::vector<std::size_t> nextRequest_;
  std::vector<bool> used_;
  std::size_t floor_ = 0;  // calls before it are used or dropped
  std::size_t passed_ = 0;
  std::optional<std::size_t> exchange_;  // the current exchange's request
  std::int64_t offsetUs_ = 0;
};

}  // namespace orvexa::capture
