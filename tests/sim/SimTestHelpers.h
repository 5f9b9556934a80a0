#pragma once

#include <cstdint>
#include <vector>

#include "platform/VirtualClock.h"
#include "sim/VirtualBox.h"

namespace orvexa::sim::testing {

using Bytes = std::vector<std::uint8_t>;

inline void Send(VirtualBox& box, const Bytes& bytes) {
  box.Receive(bytes.data(), bytes.size());
}

// Everything that has arrived by now.
inline Bytes TakeAll(VirtualBox& box) {
  Bytes bytes(box.Available());
  bytes.resize(box.Take(bytes.data(), bytes.size()));
  return bytes;
}

// Sends one command and collects its reply once the box's latency has passed.
inline Bytes Exchange(VirtualBox& box, platform::VirtualClock& clock, const Bytes& request) {
  Send(box, request);
  clock.AdvanceMs(box.ReplyLatencyMs());
  return TakeAll(box);
}

// 16-bit words as they travel on the link, high byte first.
inline Bytes Words(const std::vector<std::uint16_t>& words) {
  Bytes bytes;
  for (const std::uint16_t word : words) {
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
  }
  return bytes;
}

}  // namespace orvexa::sim::testing
