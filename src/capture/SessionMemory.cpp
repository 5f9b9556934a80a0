/*
 * Condenses a running stream of driver calls into a short list that can stand in for the session
 * so far. Note sorts each call by kind: device lists replace the previous ones, set-up calls go to
 * their open handle, and a write starts an exchange that gathers the calls after it. An exchange
 * stays in current_ until another write, a set-up call, an open, a close or a new device count
 * ends it and files it under its request bytes. Prologue joins these parts without changing them.
 */
#include "capture/SessionMemory.h"

#include <algorithm>
#include <utility>

namespace orvexa::capture {

namespace {

bool IsPollOrPurge(CallKind kind) {
  return kind == CallKind::GetQueueStatus || kind == CallKind::Purge;
}

// The result of the search is used unchecked, so the calls must hold a Write. StartExchange
// ensures this by adding one before the calls become current_.
const DriverCall& Request(const std::vector<DriverCall>& calls) {
  return *std::find_if(calls.begin(), calls.end(),
                       [](const DriverCall& call) { return call.kind == CallKind::Write; });
}

}  // namespace

void SessionMemory::Note(const DriverCall& call) {
  switch (call.kind) {
    case CallKind::CreateDeviceInfoList:
      EndExchange();
      listCount_ = call;
      // The entries belonged to the previous list and must not be paired with the new count.
      listEntries_.reset();
      return;
    case CallKind::GetDeviceInfoList:
      listEntries_ = call;
      return;
    case CallKind::OpenEx:
      EndExchange();
      // Polls made before an open or a close do not carry over to the next request.
      leading_.clear();
      if (call.status == FT_OK) {
        openHandles_[call.handle] = {call};
        // Removing the handle first keeps it in the order once, at its latest place. A failed open
        // is not remembered.
        std::erase(openOrder_, call.handle);
        openOrder_.push_back(call.handle);
      }
      return;
    case CallKind::Close:
      EndExchange();
      leading_.clear();
      openHandles_.erase(call.handle);
      std::erase(openOrder_, call.handle);
      return;
    case CallKind::Write:
      StartExchange(call);
      return;
    default:
      break;
  }
  if (IsRequest(call.kind)) {
    // A set-up call: the handle keeps the last of each kind.
    EndExchange();
    const auto handle = openHandles_.find(call.handle);
    if (handle != openHandles_.end()) {
      std::vector<DriverCall>& calls = handle->second;
      // The repeated kind moves to the end: open, A, B and then A again leaves open, B, A. The
      // open itself stays first, as OpenEx never gets here. Calls on an unknown handle are
      // dropped.
      std::erase_if(calls, [&call](const DriverCall& kept) { return kept.kind == call.kind; });
      calls.push_back(call);
    }
    return;
  }
  if (!current_) {
    if (IsPollOrPurge(call.kind) && leading_.size() < kCallsPerExchange) {
      leading_.push_back(call);
    }
    return;
  }
  // A call that does not fit is left out whole: with 65'000 bytes held, a read of 600 would pass
  // 65'536 and is dropped.
  if (current_->size() < kCallsPerExchange &&
      currentBytes_ + call.bytes.size() <= kBytesPerExchange) {
    current_->push_back(call);
    currentBytes_ += call.bytes.size();
  }
}

void SessionMemory::StartExchange(const DriverCall& write) {
  Exchange leading = std::move(leading_);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly.
  leading_.clear();
  if (current_) {
    // The polls and purges after the exchange's last read or wait belong to
    // this request: the link clears the queue before it sends.
    Exchange& calls = *current_;
    auto start = calls.end();
    // Write, wait, read, poll, purge gives up its last two calls. The walk stops at the Write at
    // the latest, so the exchange keeps its request.
    while (start != calls.begin() && IsPollOrPurge(std::prev(start)->kind)) {
      --start;
    }
    leading.assign(start, calls.end());
    calls.erase(start, calls.end());
  }
  // Must follow the split above, because it moves the current calls away.
  EndExchange();
  leading.push_back(write);
  currentBytes_ = write.bytes.size();
  current_ = std::move(leading);
}

void SessionMemory::EndExchange() {
  if (!current_) {
    return;
  }
  const std::vector<std::uint8_t>& request = Request(*current_).bytes;
  // A repeated request replaces its earlier exchange and becomes the newest: A, B, A leaves B, A.
  // Doing this before the size test means a repeat does not push out another request. The
  // reference points into current_, so it is used before the move below.
  std::erase_if(exchanges_,
                [&request](const Exchange& kept) { return Request(kept).bytes == request; });
  if (exchanges_.size() >= kExchanges) {
    exchanges_.erase(exchanges_.begin());  // the oldest: they are kept in order
  }
  exchanges_.push_back(std::move(*current_));
  current_.reset();
}

std::vector<DriverCall> SessionMemory::Prologue() const {
  std::vector<DriverCall> calls;
  if (listCount_) {
    calls.push_back(*listCount_);
    if (listEntries_) {
      calls.push_back(*listEntries_);
    }
  }
  for (const FT_HANDLE handle : openOrder_) {
    // Note changes openOrder_ and openHandles_ together, so the lookup finds each handle.
    const std::vector<DriverCall>& opened = openHandles_.at(handle);
    calls.insert(calls.end(), opened.begin(), opened.end());
  }
  for (const Exchange& exchange : exchanges_) {
    // An exchange under way replaces the finished one with the same request, as EndExchange would
    // do, but without ending it.
    if (!current_ || Request(exchange).bytes != Request(*current_).bytes) {
      calls.insert(calls.end(), exchange.begin(), exchange.end());
    }
  }
  if (current_) {
    calls.insert(calls.end(), current_->begin(), current_->end());
  }
  return calls;
}

}  // namespace orvexa::capture
