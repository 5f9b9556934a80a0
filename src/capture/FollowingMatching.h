#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "capture/DriverCall.h"

namespace orvexa::capture {

// Following matching, for a program that runs on its own timer: its calls
// come in the capture's order only roughly (a once-a-second device list or
// bus scan may fall on another poll tick). The replay's place in the
// capture is its own elapsed time, its first call placed at the capture's
// first call. A call is answered by the captured call of the same kind and
// arguments (handles aside), not used yet, that started nearest to that
// place and within the tolerance of it; the earlier unused calls of the
// same kind and arguments are dropped, as the program has gone past them,
// and so is every call that falls further behind the place than the
// tolerance. The calls that follow a request (the polls, waits and reads
// of an exchange) are first looked for among the calls that followed the
// captured request it was answered with, in their order, so that an
// exchange the program makes at another moment than the capture holds it
// (a bus scan on another tick) gets that exchange's answers whole. On a
// virtual clock a program that makes the captured calls meets each one at
// its exact time.
class FollowingMatching {
 public:
  FollowingMatching(const std::vector<DriverCall>& calls, std::int64_t toleranceUs);

  // The captured call that answers `made`, made `replayUs` after the
  // replay's first call; null when the capture holds none near there.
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
  std::optional<std::size_t> FindNearest(const DriverCall& made, std::int64_t placeUs) const;
  // The first unused call like `made` among those after the last request
  // answered, up to the next captured request.
  std::optional<std::size_t> FindInExchange(const DriverCall& made) const;
  const DriverCall* Use(std::size_t index);

  const std::vector<DriverCall>& calls_;
  const std::int64_t toleranceUs_;
  std::vector<bool> used_;
  std::size_t floor_ = 0;  // calls before it are used or dropped
  std::size_t passed_ = 0;
  std::int64_t offsetUs_ = 0;
  // The captured call after the last one used, while it follows a request.
  std::optional<std::size_t> exchangeNext_;
};

}  // namespace orvexa::capture
