/*
 * Forwards each command to the wrapped driver, then swaps what waits in the virtual box's receive
 * queue for bytes chosen by the fuzz input. Write does the swap when the command reached a plugged
 * box in full, and NextQueue builds the new queue. Either way the exchange is recorded, so later
 * checks can compare what was sent with what waited.
 */
#include "ReplyReplacingDriver.h"

#include <cstdio>

namespace orvexa::fuzz {

namespace {

void Print(const char* label, const std::vector<std::uint8_t>& bytes) {
  std::fprintf(stderr, " %s", label);
  for (const std::uint8_t byte : bytes) {
    std::fprintf(stderr, " %02x", byte);
  }
}

enum ReplyMode : std::uint8_t {
  kReplace = 0,
  kAppend = 1,
  kBoxReply = 2,
  kBoxReplyAppended = 3,
};

}  // namespace

FT_STATUS ReplyReplacingDriver::Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                                      std::uint32_t* bytesWritten) {
  sim::VirtualBox* box = sim_.BoxOfHandle(handle);
  if (box != nullptr) {
    // The record then holds this command alone, and stays short.
    box->ClearRecord();
  }
  Exchange exchange;
  exchange.tick = clock_.TickCount();
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  if (bytes != nullptr) {
    exchange.request.assign(bytes, bytes + toWrite);
  }
  // The command goes through before NextQueue runs, because modes 2 and 3 copy the reply from the
  // command log, which ClearRecord emptied above.
  const FT_STATUS status = ftdi::ForwardingDriver::Write(handle, buffer, toWrite, bytesWritten);
  // A command that did not get through is kept too: its window still counts.
  if (status == FT_OK && box != nullptr && box->Plugged() && bytesWritten != nullptr &&
      *bytesWritten == toWrite) {
    // NextQueue takes older bytes out of the box, so it has to run before the purge.
    exchange.waiting = NextQueue(*box);
    box->PurgeReceiveQueue();
    box->InjectStaleBytes(exchange.waiting);
  }
  if (tracing_) {
    std::fprintf(stderr, "  @%u", exchange.tick);
    Print("sent", exchange.request);
    Print("waiting", exchange.waiting);
    std::fprintf(stderr, "\n");
  }
  exchanges_.push_back(std::move(exchange));
  return status;
}

std::vector<std::uint8_t> ReplyReplacingDriver::NextQueue(sim::VirtualBox& box) {
  std::vector<std::uint8_t> queue;
  const auto mode = static_cast<ReplyMode>(replies_.AtEnd() ? kBoxReply : replies_.Next() & 3);
  if (mode == kAppend || mode == kBoxReplyAppended) {
    // The reply to this command is still on its way, so only older bytes are
    // ready.
    queue.resize(box.Available());
    queue.resize(box.Take(queue.data(), queue.size()));
  }
  if (mode == kBoxReply || mode == kBoxReplyAppended) {
    if (!box.CommandLog().empty()) {
      const std::vector<std::uint8_t>& reply = box.CommandLog().back().reply;
      queue.insert(queue.end(), reply.begin(), reply.end());
    }
  } else {
    // Input bytes 00 02 a1 b2 mean mode 0, length 2, and leave a1 b2 waiting.
    const std::vector<std::uint8_t> reply = replies_.Take(replies_.Next());
    queue.insert(queue.end(), reply.begin(), reply.end());
  }
  return queue;
}

}  // namespace orvexa::fuzz
