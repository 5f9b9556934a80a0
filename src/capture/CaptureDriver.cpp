/*
 * Passes each driver call to the inner driver between Begin, which notes the start time, and
 * Finish, which sets the outcome, remembers the call and queues it for the file. The memory is fed
 * even when no capture runs, so that Start can open a later capture with a prologue. The atomic
 * flag lets a call skip the capture work without locking, while the mutex guards the writer, the
 * numbering and the stop message, which other threads may touch.
 */
#include "capture/CaptureDriver.h"

#include <algorithm>
#include <utility>

namespace orvexa::capture {

namespace {

constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;

// With 2,500,000,000 counts at 1,000,000,000 a second, the whole seconds give 2,000,000 and the
// remaining 500,000,000 counts give 500,000, so 2,500,000 us. Fractions of a microsecond are
// dropped.
std::int64_t CountsToUs(std::int64_t counts, std::int64_t frequency) {
  // In two parts, so that hours of a nanosecond counter do not overflow.
  return counts / frequency * kMicrosecondsPerSecond +
         counts % frequency * kMicrosecondsPerSecond / frequency;
}

}  // namespace

// Both are held by reference and must outlive this driver.
CaptureDriver::CaptureDriver(ftdi::FtDriver& inner, platform::Clock& clock)
    : inner_(inner), clock_(clock) {}

CaptureDriver::~CaptureDriver() {
  Stop();
}

std::string CaptureDriver::Start(CaptureSettings settings) {
  Stop();
  StopNotice userNotice = std::move(settings.notice);
  // Runs on the writer's thread. The message is stored before the flag drops, so whoever sees the
  // capture ended finds the reason, and the lock is released before the user's notice runs, so
  // that the notice may call StopMessage() without a deadlock.
  StopNotice notice = [this, userNotice](const std::string& message) {
    {
      const std::lock_guard lock(mutex_);
      stopMessage_ = message;
    }
    capturing_ = false;
    if (userNotice) {
      userNotice(message);
    }
  };
  std::vector<DriverCall> prologue = memory_.Prologue();
  // Must be set before the file is opened, because the writer receives the header there.
  settings.header.prologueCalls = prologue.size();
  std::string error;
  std::unique_ptr<CaptureWriter> writer = CaptureWriter::Open(
      settings.file, settings.header, settings.sizeLimitBytes, std::move(notice), &error);
  // On failure no capture runs, since the earlier one was stopped first.
  if (!writer) {
    return error;
  }
  const std::lock_guard lock(mutex_);
  writer_ = std::move(writer);
  stopMessage_.reset();
  startCount_ = clock_.HighResCounter();
  nextNumber_ = 1;
  // The prologue takes the first numbers: after 3 remembered calls, the first live call is number
  // 4.
  for (DriverCall& call : prologue) {
    call.number = nextNumber_++;
    call.startUs = 0;
    call.durationUs = 0;
    writer_->Push(std::move(call));
  }
  // Set last: Begin reads the flag without the lock, and a call that saw it earlier could take its
  // time from an old start count.
  capturing_ = true;
  return {};
}

void CaptureDriver::Stop() {
  if (const std::function<void()> close = StopLater()) {
    close();
  }
}

// Takes the writer away under the lock, so that Finish finds none from then on, and leaves the
// slow part to the caller.
std::function<void()> CaptureDriver::StopLater() {
  std::shared_ptr<CaptureWriter> writer;
  std::int64_t endUs = 0;
  {
    const std::lock_guard lock(mutex_);
    // The writer is tested rather than the flag: a capture that stopped on its own has the flag
    // down but still has a writer to close.
    if (!writer_) {
      return {};
    }
    // Read now, not in the returned function, so that the end time is that of the stop however
    // late the file is closed.
    endUs = CountsToUs(clock_.HighResCounter() - startCount_, clock_.HighResFrequency());
    writer = std::move(writer_);
    capturing_ = false;
  }
  // The writer is held by a shared pointer because std::function needs a target that can be
  // copied, which a unique pointer would prevent.
  return [writer, endUs] { writer->Close(endUs); };
}

bool CaptureDriver::Capturing() const {
  return capturing_;
}

std::optional<std::string> CaptureDriver::StopMessage() const {
  const std::lock_guard lock(mutex_);
  return stopMessage_;
}

void CaptureDriver::WaitUntilWritten() {
  CaptureWriter* writer = nullptr;
  {
    const std::lock_guard lock(mutex_);
    writer = writer_.get();
  }
  if (writer != nullptr) {
    writer->WaitUntilWritten();
  }
}

std::int64_t CaptureDriver::NowUs() {
  return CountsToUs(clock_.HighResCounter() - startCount_, clock_.HighResFrequency());
}

DriverCall CaptureDriver::Begin(CallKind kind, FT_HANDLE handle) {
  DriverCall call;
  call.kind = kind;
  call.handle = handle;
  if (capturing_) {
    call.startUs = NowUs();
  }
  return call;
}

FT_STATUS CaptureDriver::Finish(DriverCall& call, FT_STATUS status) {
  // Read once, so that the duration and the queueing below follow the same answer.
  const bool capturing = capturing_;
  call.status = status;
  if (capturing) {
    call.durationUs = NowUs() - call.startUs;
  }
  if (status != FT_OK) {
    // A failed call's outputs are whatever the program's variables held.
    call.count = 0;
    call.devices.clear();
    // Only a Read's bytes are output. A failed Write keeps its bytes, which are what the program
    // asked to send.
    if (call.kind == CallKind::Read) {
      call.bytes.clear();
    }
  }
  // Must come before the push, which moves the call's contents away.
  memory_.Note(call);
  if (!capturing) {
    return status;
  }
  const std::lock_guard lock(mutex_);
  // Looked at again under the lock, as another thread may have stopped the capture since the flag
  // was read; the call is then remembered but not written.
  if (writer_) {
    call.number = nextNumber_++;
    writer_->Push(std::move(call));
  }
  return status;
}

FT_STATUS CaptureDriver::CreateDeviceInfoList(std::uint32_t* numDevices) {
  DriverCall call = Begin(CallKind::CreateDeviceInfoList);
  const FT_STATUS status = inner_.CreateDeviceInfoList(numDevices);
  if (status == FT_OK && numDevices != nullptr) {
    call.count = *numDevices;
  }
  return Finish(call, status);
}

FT_STATUS CaptureDriver::GetDeviceInfoList(FT_Device_Info_Node* list, std::uint32_t* numDevices) {
  DriverCall call = Begin(CallKind::GetDeviceInfoList);
  // Read before the call, because the same variable carries the room in and the number of devices
  // out.
  call.asked = numDevices != nullptr ? *numDevices : 0;
  const FT_STATUS status = inner_.GetDeviceInfoList(list, numDevices);
  if (status == FT_OK && numDevices != nullptr) {
    call.count = *numDevices;
    // With room for 2 and 3 devices reported, the count is 3 but only 2 entries are copied;
    // without a list, none are.
    const std::uint32_t filled = list != nullptr ? std::min(call.count, call.asked) : 0;
    for (std::uint32_t i = 0; i < filled; ++i) {
      call.devices.push_back(DeviceEntry::From(list[i]));
    }
    lastList_ = call.devices;
  }
  return Finish(call, status);
}

FT_STATUS CaptureDriver::OpenEx(const char* serialNumber, std::uint32_t flags, FT_HANDLE* handle) {
  DriverCall call = Begin(CallKind::OpenEx);
  if (serialNumber != nullptr) {
    call.serialNumber = serialNumber;
  }
  call.flags = flags;
  const FT_STATUS status = inner_.OpenEx(serialNumber, flags, handle);
  if (status == FT_OK && handle != nullptr) {
    // An opened device's handle is known only now, so Begin was given none.
    call.handle = *handle;
    // A serial number missing from the last fetched list leaves the description and location
    // unset; the open itself is unaffected.
    const auto listed = std::find_if(
        lastList_.begin(), lastList_.end(),
        [&call](const DeviceEntry& entry) { return entry.serialNumber == call.serialNumber; });
    if (listed != lastList_.end()) {
      call.openedDescription = listed->description;
      call.openedLocation = listed->location;
    }
  }
  return Finish(call, status);
}

FT_STATUS CaptureDriver::SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds) {
  DriverCall call = Begin(CallKind::SetLatencyTimer, handle);
  call.settings = {milliseconds};
  // The inner call is an argument of Finish and so is over before Finish reads the clock, which
  // puts it within the measured duration.
  return Finish(call, inner_.SetLatencyTimer(handle, milliseconds));
}

FT_STATUS CaptureDriver::SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) {
  DriverCall call = Begin(CallKind::SetBitMode, handle);
  // The order counts: CallText pairs settings with their names by position, and SameCall compares
  // them in order.
  call.settings = {mask, mode};
  return Finish(call, inner_.SetBitMode(handle, mask, mode));
}

FT_STATUS CaptureDriver::SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                                std::uint8_t stopBits, std::uint8_t parity) {
  DriverCall call = Begin(CallKind::SetDataCharacteristics, handle);
  call.settings = {wordLength, stopBits, parity};
  return Finish(call, inner_.SetDataCharacteristics(handle, wordLength, stopBits, parity));
}

FT_STATUS CaptureDriver::SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) {
  DriverCall call = Begin(CallKind::SetBaudRate, handle);
  call.settings = {baudRate};
  return Finish(call, inner_.SetBaudRate(handle, baudRate));
}

FT_STATUS CaptureDriver::SetTimeouts(FT_HANDLE handle, std::uint32_t readMs,
                                     std::uint32_t writeMs) {
  DriverCall call = Begin(CallKind::SetTimeouts, handle);
  call.settings = {readMs, writeMs};
  return Finish(call, inner_.SetTimeouts(handle, readMs, writeMs));
}

FT_STATUS CaptureDriver::GetQueueStatus(FT_HANDLE handle, std::uint32_t* rxBytes) {
  DriverCall call = Begin(CallKind::GetQueueStatus, handle);
  const FT_STATUS status = inner_.GetQueueStatus(handle, rxBytes);
  if (status == FT_OK && rxBytes != nullptr) {
    call.count = *rxBytes;
  }
  return Finish(call, status);
}

FT_STATUS CaptureDriver::Read(FT_HANDLE handle, void* buffer, std::uint32_t toRead,
                              std::uint32_t* bytesRead) {
  DriverCall call = Begin(CallKind::Read, handle);
  call.asked = toRead;
  const FT_STATUS status = inner_.Read(handle, buffer, toRead, bytesRead);
  if (status == FT_OK && bytesRead != nullptr && buffer != nullptr) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    // Bounded by the size asked for, so that a larger reported count cannot lead to a read past
    // the buffer.
    call.bytes.assign(bytes, bytes + std::min(*bytesRead, toRead));
  }
  return Finish(call, status);
}

FT_STATUS CaptureDriver::Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                               std::uint32_t* bytesWritten) {
  DriverCall call = Begin(CallKind::Write, handle);
  // Copied before the call, so that a write that fails is still recorded with what it tried to
  // send.
  if (buffer != nullptr) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    call.bytes.assign(bytes, bytes + toWrite);
  }
  const FT_STATUS status = inner_.Write(handle, buffer, toWrite, bytesWritten);
  if (status == FT_OK && bytesWritten != nullptr) {
    call.count = *bytesWritten;
  }
  return Finish(call, status);
}

FT_STATUS CaptureDriver::Purge(FT_HANDLE handle, std::uint32_t mask) {
  DriverCall call = Begin(CallKind::Purge, handle);
  call.settings = {mask};
  return Finish(call, inner_.Purge(handle, mask));
}

FT_STATUS CaptureDriver::Close(FT_HANDLE handle) {
  DriverCall call = Begin(CallKind::Close, handle);
  return Finish(call, inner_.Close(handle));
}

FT_STATUS CaptureDriver::WaitForQueue(FT_HANDLE handle, std::uint32_t count,
                                      std::uint32_t timeoutMs, std::uint32_t* rxBytes) {
  DriverCall call = Begin(CallKind::WaitForQueue, handle);
  // The bytes waited for go into asked; the bytes found in the queue become the count below.
  call.asked = count;
  call.timeoutMs = timeoutMs;
  const FT_STATUS status = inner_.WaitForQueue(handle, count, timeoutMs, rxBytes);
  if (status == FT_OK && rxBytes != nullptr) {
    call.count = *rxBytes;
  }
  return Finish(call, status);
}

}  // namespace orvexa::capture
