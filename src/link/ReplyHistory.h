#pragma once

#include <array>
#include <cstddef>

namespace orvexa::link {

// How the box answered the last exchanges that await a reply: on time, or
// failed (late, missing, of the wrong length, or the link could not be
// polled or read). A refusal the box answers on time counts as on time. The
// window shows it as the link's health.
class ReplyHistory {
 public:
  static constexpr std::size_t kLength = 20;

  void Record(bool onTime);
  void Clear();

  // Of the last kLength exchanges (fewer while fewer were made).
  std::size_t Count() const { return count_; }
  std::size_t Failed() const;
  // Whether the newest exchange was answered on time; false before any.
  bool LastOnTime() const;

 private:
  std::array<bool, kLength> onTime_{};
  std::size_t next_ = 0;
  std::size_t count_ = 0;
};

// One exchange with the box, recorded in `history` when it ends: failed
// unless ReplyOnTime() was called before.
class ExchangeOutcome {
 public:
  explicit ExchangeOutcome(ReplyHistory& history) : history_(history) {}
  ~ExchangeOutcome() { history_.Record(onTime_); }
  ExchangeOutcome(const ExchangeOutcome&) = delete;
  ExchangeOutcome& operator=(const ExchangeOutcome&) = delete;

  void ReplyOnTime() { onTime_ = true; }

 private:
  ReplyHistory& history_;
  bool onTime_ = false;
};

}  // namespace orvexa::link
