#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvexa::cli {

// How one exchange with the box went.
enum class ExchangeOutcome {
  InWindow,     // the whole reply inside the command's window
  Late,         // the whole reply, after the window
  Missing,      // nothing came
  WrongLength,  // too few or too many bytes
};

// The tally of one command's exchanges and the times of its whole replies.
class ProbeStatistics {
 public:
  explicit ProbeStatistics(std::string command) : command_(std::move(command)) {}

  // `replyMs` counts for InWindow and Late only.
  void Add(ExchangeOutcome outcome, double replyMs);

  const std::string& Command() const { return command_; }
  int Exchanges() const { return exchanges_; }
  int Count(ExchangeOutcome outcome) const { return counts_[static_cast<std::size_t>(outcome)]; }
  bool AllInWindow() const { return Count(ExchangeOutcome::InWindow) == exchanges_; }
  // The reply time below which `percent` of the whole replies came (nearest
  // rank); nothing when no whole reply came.
  std::optional<double> PercentileMs(double percent) const;

 private:
  std::string command_;
  int exchanges_ = 0;
  int counts_[4] = {};
  std::vector<double> replyMs_;
};

}  // namespace orvexa::cli
