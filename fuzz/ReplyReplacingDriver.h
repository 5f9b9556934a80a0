#pragma once

#include <cstdint>
#include <vector>

#include "ByteStream.h"
#include "ftdi/ForwardingDriver.h"
#include "platform/Clock.h"
#include "sim/SimDriver.h"

namespace orvexa::fuzz {

// One command as the link wrote it and what then waited in the receive queue
// (nothing when the write failed).
struct Exchange {
  std::uint32_t tick = 0;             // when the command was written
  std::vector<std::uint8_t> request;  // the bytes handed to the driver
  std::vector<std::uint8_t> waiting;  // the receive queue right after it
};

// The virtual box's driver, with the box's reply to every command replaced
// by the next reply the fuzz input gives. Each reply starts with a mode byte
// (its two low bits):
//   0  the next length byte and that many bytes replace the reply and
//      whatever was still waiting;
//   1  the same, appended to the bytes still waiting from before;
//   2  the box's own reply, alone;
//   3  the box's own reply, appended to the bytes still waiting.
// When the input has ended the box answers for itself. The bytes wait at once,
// so a reply never comes late; the box's own reply is the one it scheduled.
class ReplyReplacingDriver final : public ftdi::ForwardingDriver {
 public:
  ReplyReplacingDriver(sim::SimDriver& inner, platform::Clock& clock, ByteStream& replies)
      : ftdi::ForwardingDriver(inner), sim_(inner), clock_(clock), replies_(replies) {}

  // The commands since the last ForgetExchanges, in order.
  const std::vector<Exchange>& Exchanges() const { return exchanges_; }
  void ForgetExchanges() { exchanges_.clear(); }
  // Prints every exchange as it happens.
  void SetTracing(bool on) { tracing_ = on; }
  bool Tracing() const { return tracing_; }

  FT_STATUS Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                  std::uint32_t* bytesWritten) override;

 private:
  // What waits after the command: the reply the input chooses.
  std::vector<std::uint8_t> NextQueue(sim::VirtualBox& box);

  sim::SimDriver& sim_;
  platform::Clock& clock_;
  ByteStream& replies_;
  std::vector<Exchange> exchanges_;
  bool tracing_ = false;
};

}  // namespace orvexa::fuzz
