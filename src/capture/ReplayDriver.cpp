/*
 * Plays a captured session back through the driver interface. An override packs its arguments into
 * a DriverCall and hands it to Answer, which asks the matcher chosen at construction for the
 * captured counterpart, updates the open handles and sleeps off what is left of the captured
 * duration. The override then copies the captured results out or, when Answer gives null, passes
 * its own arguments to the driver in beyond_. Leave creates that driver once, and from then on its
 * presence keeps Answer from consulting the capture again.
 */
#include "capture/ReplayDriver.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <utility>

#include "capture/AbsentDriver.h"
#include "capture/CallComparison.h"

namespace orvexa::capture {

namespace {

constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;
constexpr std::int64_t kMicrosecondsPerMs = 1000;

// Calls that concern no open device keep handle 0. The caller fills in the arguments it has, and
// the other fields stay at their defaults.
DriverCall Made(CallKind kind, FT_HANDLE handle = 0) {
  DriverCall call;
  call.kind = kind;
  call.handle = handle;
  return call;
}

// Rounds to the millisecond: 12'345'678 us gives "12.346 s".
std::string SecondsText(std::int64_t us) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s",
                static_cast<double>(us) / static_cast<double>(kMicrosecondsPerSecond));
  return text;
}

}  // namespace

// The matchers get the member's calls, because the parameter has already been moved from when they
// are built. StrictMatching keeps a reference to that vector, so capture_ has to stay declared
// before strict_ and its calls must not change afterwards.
ReplayDriver::ReplayDriver(Capture capture, platform::Clock& clock, ReplayMatching matching,
                           ReplayNotice notice)
    : capture_(std::move(capture)),
      clock_(clock),
      matching_(matching),
      notice_(std::move(notice)),
      strict_(capture_.calls),
      following_(capture_.calls, kFollowingToleranceUs) {
  // Ends one above the highest handle in the capture, device list entries included: handles 3 and
  // 7 give 8. Leave passes it to the continuation. A capture without handles leaves it at 1 or
  // more.
  for (const DriverCall& call : capture_.calls) {
    firstFreeHandle_ = std::max(firstFreeHandle_, call.handle + 1);
    for (const DeviceEntry& entry : call.devices) {
      firstFreeHandle_ = std::max(firstFreeHandle_, entry.handle + 1);
    }
  }
}

ReplayDriver::~ReplayDriver() = default;

// The pointer is into the driver that beyond_ owns, so it must not outlive this object. It stays
// null in strict mode.
sim::SimDriver* ReplayDriver::Continuation() {
  return continuation_ != nullptr ? &continuation_->Sim() : nullptr;
}

// The origin is taken on the first call, not in the constructor, so time spent before the program
// first uses the driver does not count. That first call yields 0.
std::int64_t ReplayDriver::NowUs() {
  const std::int64_t count = clock_.HighResCounter();
  if (!originCount_) {
    originCount_ = count;
  }
  const std::int64_t counts = count - *originCount_;
  const std::int64_t frequency = clock_.HighResFrequency();
  // Whole seconds and the remainder are scaled apart, because counts times 1'000'000 would
  // overflow 64 bits after about ten days at 10 MHz. At that frequency 25'000'000 counts give 2 *
  // 1'000'000 + 5'000'000 * 1'000'000 / 10'000'000 = 2'500'000 us.
  return counts / frequency * kMicrosecondsPerSecond +
         counts % frequency * kMicrosecondsPerSecond / frequency;
}

// Null tells the caller to ask Beyond(), which exists by then: either it was there already or
// Leave has just made it. Outside that case the caller must take its results from the returned
// call.
const DriverCall* ReplayDriver::Answer(const DriverCall& made) {
  if (beyond_) {
    return nullptr;
  }
  // Read before matching, so that the time spent searching is part of the call's duration below.
  const std::int64_t replayUs = NowUs();
  const DriverCall* captured =
      matching_ == ReplayMatching::Strict ? strict_.Match(made) : following_.Match(made, replayUs);
  if (captured == nullptr) {
    Leave(made, replayUs);
    return nullptr;
  }
  Track(*captured);
  // The call takes as long as it took in the capture, the time the matching
  // took included, to the nearest millisecond the clock sleeps in.
  const std::int64_t leftUs = replayUs + captured->durationUs - NowUs();
  // With 1499 us left this sleeps 1 ms, with 1500 us 2 ms and with 499 us not at all. When
  // matching took longer than the captured call, the result is zero or negative and the sleep is
  // skipped.
  const std::int64_t sleepMs = (leftUs + kMicrosecondsPerMs / 2) / kMicrosecondsPerMs;
  if (sleepMs > 0) {
    clock_.Sleep(static_cast<std::uint32_t>(std::min<std::int64_t>(sleepMs, UINT32_MAX)));
  }
  return captured;
}

// Works on the captured call rather than the made one, because OpenEx hands the captured handle to
// the program. What is kept here becomes the continuation's set of open handles in Leave.
void ReplayDriver::Track(const DriverCall& captured) {
  // A failed call changes nothing, except that Close drops its handle whatever its status.
  if (captured.status != FT_OK && captured.kind != CallKind::Close) {
    return;
  }
  switch (captured.kind) {
    case CallKind::OpenEx:
      // Both timeouts start at 0 until a captured SetTimeouts sets them; reopening the same handle
      // resets them.
      open_[captured.handle] = {captured.handle, captured.serialNumber, 0, 0};
      break;
    case CallKind::SetTimeouts:
      // A handle that is not open is skipped. The order is the one SetTimeouts uses: read first,
      // then write.
      if (const auto it = open_.find(captured.handle);
          it != open_.end() && captured.settings.size() == 2) {
        it->second.readTimeoutMs = captured.settings[0];
        it->second.writeTimeoutMs = captured.settings[1];
      }
      break;
    case CallKind::Close:
      open_.erase(captured.handle);
      break;
    default:
      break;
  }
}

std::string ReplayDriver::FollowingLeaveText(const DriverCall& made, std::int64_t replayUs) const {
  const std::string at = SecondsText(following_.PlaceUs(replayUs));
  const std::string goesOn = "; a virtual box with the captured registers goes on from there.";
  // Asked first, because a capture that has run out gets its own wording instead of being said to
  // lack this one call.
  if (following_.Exhausted()) {
    return "Replay: the capture ends at " + at + goesOn;
  }
  return "Replay left the capture at " + at + ": it does not hold " + CallText(made) + goesOn;
}

// Runs at most once, since both branches set beyond_ and Answer tests it first. The call that
// caused the leaving is not lost: its override sends it on to the new driver.
void ReplayDriver::Leave(const DriverCall& made, std::int64_t replayUs) {
  if (matching_ == ReplayMatching::Strict) {
    beyond_ = std::make_unique<AbsentDriver>();
    leaveMessage_ = strict_.Difference() ? strict_.Difference()->Text() : "";
  } else {
    leaveMessage_ = FollowingLeaveText(made, replayUs);
    // Only the calls the matching has passed describe the box. Later ones would give it a state
    // the program has not reached yet.
    const std::span<const DriverCall> passed(capture_.calls.data(), following_.Passed());
    std::vector<VirtualContinuation::OpenHandle> open;
    for (const auto& [handle, opened] : open_) {
      open.push_back(opened);
    }
    auto continuation =
        std::make_unique<VirtualContinuation>(clock_, KnownBoxFrom(passed), open, firstFreeHandle_);
    // The plain pointer has to be taken before the move below empties the local owner.
    continuation_ = continuation.get();
    beyond_ = std::move(continuation);
  }
  // Comes last, so the notice can already read LeaveMessage() and Continuation(). The callback may
  // be empty.
  if (notice_) {
    notice_(*leaveMessage_);
  }
}

// Like the other methods with results, it writes the output only when the captured status is FT_OK
// and the pointer is not null.
FT_STATUS ReplayDriver::CreateDeviceInfoList(std::uint32_t* numDevices) {
  const DriverCall* captured = Answer(Made(CallKind::CreateDeviceInfoList));
  if (captured == nullptr) {
    return Beyond().CreateDeviceInfoList(numDevices);
  }
  if (captured->status == FT_OK && numDevices != nullptr) {
    *numDevices = captured->count;
  }
  return captured->status;
}

FT_STATUS ReplayDriver::GetDeviceInfoList(FT_Device_Info_Node* list, std::uint32_t* numDevices) {
  DriverCall made = Made(CallKind::GetDeviceInfoList);
  // numDevices is both input and output: the room in the list has to be read before the result
  // overwrites it.
  made.asked = numDevices != nullptr ? *numDevices : 0;
  const DriverCall* captured = Answer(made);
  if (captured == nullptr) {
    return Beyond().GetDeviceInfoList(list, numDevices);
  }
  if (captured->status == FT_OK && numDevices != nullptr) {
    // A null list has no room, so no entry is written. With 3 captured devices and room for 2, two
    // entries are filled and the count becomes 2.
    const std::size_t room = list != nullptr ? made.asked : 0;
    const std::size_t filled = std::min(captured->devices.size(), room);
    for (std::size_t i = 0; i < filled; ++i) {
      list[i] = captured->devices[i].Node();
    }
    *numDevices = std::min(captured->count, made.asked);
  }
  return captured->status;
}

FT_STATUS ReplayDriver::OpenEx(const char* serialNumber, std::uint32_t flags, FT_HANDLE* handle) {
  DriverCall made = Made(CallKind::OpenEx);
  // A null serial number is matched as empty text, while Beyond() still gets the original pointer.
  made.serialNumber = serialNumber != nullptr ? serialNumber : "";
  made.flags = flags;
  const DriverCall* captured = Answer(made);
  if (captured == nullptr) {
    return Beyond().OpenEx(serialNumber, flags, handle);
  }
  if (captured->status == FT_OK && handle != nullptr) {
    *handle = captured->handle;
  }
  return captured->status;
}

FT_STATUS ReplayDriver::SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds) {
  DriverCall made = Made(CallKind::SetLatencyTimer, handle);
  made.settings = {milliseconds};
  const DriverCall* captured = Answer(made);
  return captured != nullptr ? captured->status : Beyond().SetLatencyTimer(handle, milliseconds);
}

FT_STATUS ReplayDriver::SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) {
  DriverCall made = Made(CallKind::SetBitMode, handle);
  made.settings = {mask, mode};
  const DriverCall* captured = Answer(made);
  return captured != nullptr ? captured->status : Beyond().SetBitMode(handle, mask, mode);
}

FT_STATUS ReplayDriver::SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                               std::uint8_t stopBits, std::uint8_t parity) {
  DriverCall made = Made(CallKind::SetDataCharacteristics, handle);
  made.settings = {wordLength, stopBits, parity};
  const DriverCall* captured = Answer(made);
  return captured != nullptr
             ? captured->status
             : Beyond().SetDataCharacteristics(handle, wordLength, stopBits, parity);
}

FT_STATUS ReplayDriver::SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) {
  DriverCall made = Made(CallKind::SetBaudRate, handle);
  made.settings = {baudRate};
  const DriverCall* captured = Answer(made);
  return captured != nullptr ? captured->status : Beyond().SetBaudRate(handle, baudRate);
}

FT_STATUS ReplayDriver::SetTimeouts(FT_HANDLE handle, std::uint32_t readMs, std::uint32_t writeMs) {
  DriverCall made = Made(CallKind::SetTimeouts, handle);
  // Track reads these two back by position from the captured call, so the order matters beyond the
  // matching.
  made.settings = {readMs, writeMs};
  const DriverCall* captured = Answer(made);
  return captured != nullptr ? captured->status : Beyond().SetTimeouts(handle, readMs, writeMs);
}

FT_STATUS ReplayDriver::GetQueueStatus(FT_HANDLE handle, std::uint32_t* rxBytes) {
  const DriverCall* captured = Answer(Made(CallKind::GetQueueStatus, handle));
  if (captured == nullptr) {
    return Beyond().GetQueueStatus(handle, rxBytes);
  }
  if (captured->status == FT_OK && rxBytes != nullptr) {
    *rxBytes = captured->count;
  }
  return captured->status;
}

FT_STATUS ReplayDriver::Read(FT_HANDLE handle, void* buffer, std::uint32_t toRead,
                             std::uint32_t* bytesRead) {
  DriverCall made = Made(CallKind::Read, handle);
  made.asked = toRead;
  const DriverCall* captured = Answer(made);
  if (captured == nullptr) {
    return Beyond().Read(handle, buffer, toRead, bytesRead);
  }
  if (captured->status == FT_OK) {
    // Bounded by both the captured bytes and the caller's buffer: 62 captured bytes with toRead 16
    // copy 16. A null buffer gives 0, so the copy below touches nothing and bytesRead reports 0.
    const std::size_t count =
        buffer != nullptr ? std::min<std::size_t>(captured->bytes.size(), toRead) : 0;
    std::copy_n(captured->bytes.begin(), count, static_cast<std::uint8_t*>(buffer));
    if (bytesRead != nullptr) {
      *bytesRead = static_cast<std::uint32_t>(count);
    }
  }
  return captured->status;
}

FT_STATUS ReplayDriver::Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                              std::uint32_t* bytesWritten) {
  DriverCall made = Made(CallKind::Write, handle);
  // The bytes are copied into the call so that they can be compared with the captured ones. A null
  // buffer is matched as a write without bytes.
  if (buffer != nullptr) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    made.bytes.assign(bytes, bytes + toWrite);
  }
  const DriverCall* captured = Answer(made);
  if (captured == nullptr) {
    return Beyond().Write(handle, buffer, toWrite, bytesWritten);
  }
  // Capped so that the program is not told of more bytes than it passed in.
  if (captured->status == FT_OK && bytesWritten != nullptr) {
    *bytesWritten = std::min(captured->count, toWrite);
  }
  return captured->status;
}

FT_STATUS ReplayDriver::Purge(FT_HANDLE handle, std::uint32_t mask) {
  DriverCall made = Made(CallKind::Purge, handle);
  made.settings = {mask};
  const DriverCall* captured = Answer(made);
  return captured != nullptr ? captured->status : Beyond().Purge(handle, mask);
}

// Track has already dropped the handle when a captured answer comes back, even one with a failed
// status.
FT_STATUS ReplayDriver::Close(FT_HANDLE handle) {
  const DriverCall* captured = Answer(Made(CallKind::Close, handle));
  return captured != nullptr ? captured->status : Beyond().Close(handle);
}

// The timeout serves only for matching while the capture answers: the wait itself is the captured
// duration, slept in Answer.
FT_STATUS ReplayDriver::WaitForQueue(FT_HANDLE handle, std::uint32_t count, std::uint32_t timeoutMs,
                                     std::uint32_t* rxBytes) {
  DriverCall made = Made(CallKind::WaitForQueue, handle);
  made.asked = count;
  made.timeoutMs = timeoutMs;
  const DriverCall* captured = Answer(made);
  if (captured == nullptr) {
    return Beyond().WaitForQueue(handle, count, timeoutMs, rxBytes);
  }
  if (captured->status == FT_OK && rxBytes != nullptr) {
    *rxBytes = captured->count;
  }
  return captured->status;
}

}  // namespace orvexa::capture
