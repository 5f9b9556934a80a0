/*
 * Counts exchanges by outcome and keeps the times of whole replies, from which a percentile is
 * worked out on a sorted copy.
 */
#include "cli/ProbeStatistics.h"

#include <algorithm>
#include <cmath>

namespace orvexa::cli {

void ProbeStatistics::Add(ExchangeOutcome outcome, double replyMs) {
  ++exchanges_;
  ++counts_[static_cast<std::size_t>(outcome)];
  if (outcome == ExchangeOutcome::InWindow || outcome == ExchangeOutcome::Late) {
    replyMs_.push_back(replyMs);
  }
}

std::optional<double> ProbeStatistics::PercentileMs(double percent) const {
  if (replyMs_.empty()) {
    return std::nullopt;
  }
  std::vector<double> sorted = replyMs_;
  std::sort(sorted.begin(), sorted.end());
  // With 10 times, 50 percent gives rank 5, and 99 percent gives 9.9, rounded up to 10.
  const double rank = std::ceil(percent / 100.0 * static_cast<double>(sorted.size()));
  const auto index =
      static_cast<std::size_t>(std::clamp(rank, 1.0, static_cast<double>(sorted.size())));
  return sorted[index - 1];
}

}  // namespace orvexa::cli
