#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvexa::sim {

// What can go wrong with a reply of the box.
enum class ReplyFault {
  None,
  Drop,      // no reply at all
  Truncate,  // the last byte is missing
  Pad,       // one byte too many
  Delay,     // the reply comes kReplyDelayFaultMs late, past every window
  Garble,    // the reply's bytes are replaced by noise of the same length
  Noise,     // kNoiseBytes of line noise arrive with the reply, ahead of it
  Long,      // the reply runs on with kLongReplyExtraBytes of noise
  Replace,   // the reply is replaced by BoxFaults::replacementReply
};

inline constexpr std::uint32_t kReplyDelayFaultMs = 5000;
inline constexpr std::size_t kNoiseBytes = 3;
// More than a 64 KiB receive buffer takes in one read.
inline constexpr std::size_t kLongReplyExtraBytes = 70000;

// Faults of the box that stay until they are cleared. A reply fault applies
// to the next `replyFaultCount` replies (negative: to every reply) of the
// command letter `replyFaultCommand` (0: of every command).
struct BoxFaults {
  bool refuseWrites = false;        // every register write is answered 0
  bool refuseEepromWrites = false;  // writes of registers below 32 are answered 0
  ReplyFault replyFault = ReplyFault::None;
  int replyFaultCount = -1;
  char replyFaultCommand = 0;
  // What ReplyFault::Replace answers instead of the true reply.
  std::vector<std::uint8_t> replacementReply;
  // The box is unplugged in the middle of its next reply: the first half of
  // the reply (rounded down) arrives when the reply would be ready, and the
  // box goes a millisecond later; a reply too short to halve is lost whole
  // and the box goes when it would have been ready.
  bool unplugDuringNextReply = false;
  // The driver writes at most this many bytes of one write (negative: all).
  int shortWriteLimit = -1;
};

}  // namespace orvexa::sim
