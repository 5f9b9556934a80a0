#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "capture/DriverCall.h"

namespace orvexa::capture {

// Where a program's calls first differed from a capture.
struct ReplayDifference {
  std::uint64_t callNumber = 0;  // from 1, as the capture numbers its calls
  std::string captured;          // the captured call, or what the capture lacks
  std::string made;              // the call made, or what the program lacks
  // "call 57 differs from the capture:\n  captured: ...\n  made:     ...".
  std::string Text() const;
};

// Strict matching: every call must be the capture's next call, with the same
// arguments, bytes and handle. The first call that is not ends the matching;
// it is kept as the difference.
class StrictMatching {
 public:
  explicit StrictMatching(const std::vector<DriverCall>& calls) : calls_(calls) {}

  // The captured call that answers `made`, or null (from then on always).
  const DriverCall* Match(const DriverCall& made);
  const std::optional<ReplayDifference>& Difference() const { return difference_; }
  // The difference, or, when every call made matched, the first captured
  // call the program did not make.
  std::optional<ReplayDifference> Check() const;

 private:
  const std::vector<DriverCall>& calls_;
  std::size_t next_ = 0;
  std::optional<ReplayDifference> difference_;
};

}  // namespace orvexa::capture
