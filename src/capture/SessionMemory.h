#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "capture/DriverCall.h"

namespace orvexa::capture {

// What the link last did with the driver, kept so that a capture started in
// the middle of a session can begin with it, as its prologue: the last
// device list, each open handle's open and set-up calls, and the last
// exchange of each request the program made (a poll or purge that comes
// after an exchange's last read or wait goes with the next request). A
// replay that starts the program afresh finds there what the program asks
// while it opens the box and reads the chip, before it reaches the captured
// session.
class SessionMemory {
 public:
  static constexpr std::size_t kExchanges = 64;
  static constexpr std::size_t kCallsPerExchange = 64;
  // A reply buried in noise can be a whole receive buffer: an exchange keeps
  // its calls only up to this many bytes.
  static constexpr std::size_t kBytesPerExchange = std::size_t{1} << 16;

  void Note(const DriverCall& call);
  // In the order the calls were made, as the calls were.
  std::vector<DriverCall> Prologue() const;

 private:
  // A request and the calls after it, after the polls that led to it; the
  // oldest first.
  using Exchange = std::vector<DriverCall>;

  void StartExchange(const DriverCall& write);
  void EndExchange();

  std::optional<DriverCall> listCount_;
  std::optional<DriverCall> listEntries_;
  std::map<FT_HANDLE, std::vector<DriverCall>> openHandles_;
  std::vector<FT_HANDLE> openOrder_;
  std::vector<Exchange> exchanges_;
  std::optional<Exchange> current_;
  std::size_t currentBytes_ = 0;
  // Polls and purges made while no exchange was under way (the first
  // request after the box was opened): they go with the next request.
  Exchange leading_;
};

}  // namespace orvexa::capture
