#pragma once

#include <cstdint>

namespace orvexa::sim {

// What can go wrong with a reply of the box.
enum class ReplyFault {
  None,
  Drop,      // no reply at all
  Truncate,  // the last byte is missing
  Pad,       // one byte too many
  Delay,     // the reply comes kReplyDelayFaultMs late, past every window
  Garble,    // the reply's bytes are replaced by noise of the same length
};

inline constexpr std::uint32_t kReplyDelayFaultMs = 5000;

// Faults of the box that stay until they are cleared. A reply fault applies
// to the next `replyFaultCount` replies (negative: to every reply) of the
// command letter `replyFaultCommand` (0: of every command).
struct BoxFaults {
  bool refuseWrites = false;        // every register write is answered 0
  bool refuseEepromWrites = false;  // writes of registers below 32 are answered 0
  ReplyFault replyFault = ReplyFault::None;
  int replyFaultCount = -1;
  char replyFaultCommand = 0;
  // The box is unplugged at the moment its next reply would be ready.
  bool unplugDuringNextReply = false;
  // The driver writes at most this many bytes of one write (negative: all).
  int shortWriteLimit = -1;
};

}  // namespace orvexa::sim
