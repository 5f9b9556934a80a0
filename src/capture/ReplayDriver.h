#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "capture/CaptureReader.h"
#include "capture/FollowingMatching.h"
#include "capture/StrictMatching.h"
#include "capture/VirtualContinuation.h"
#include "ftdi/FtDriver.h"
#include "platform/Clock.h"

namespace orvexa::capture {

enum class ReplayMatching {
  // Every call must be the capture's next one (a capture as a test).
  Strict,
  // The program's calls are matched to the capture's near its place in
  // time (a program that runs on its own timer). See FollowingMatching.
  Following,
};

// Told once, with a sentence for the user, that the replay no longer answers
// from the capture. Called on the thread that made the call.
using ReplayNotice = std::function<void(const std::string& message)>;

// A driver that answers the program's calls from a capture: the device
// lists, the opens, the statuses, the bytes read and the counts are the
// captured ones, and each call returns after the time it took in the
// capture, slept on the clock (so on a virtual clock a replay takes no wall
// time, on a real one it runs as it happened). No device is ever touched.
//
// When a call is not in the capture (or the capture has ended), the replay
// leaves it, once, with a notice:
//  - Strict: the difference is kept (Check) and from then on there is no
//    device at all (AbsentDriver).
//  - Following: a virtual box set up from what the capture last knew of the
//    box answers from then on (VirtualContinuation).
class ReplayDriver final : public ftdi::FtDriver {
 public:
  // How far apart a call and its captured counterpart may be in following
  // mode: a once-a-second device list or bus scan can fall anywhere in the
  // second of a program's own timer.
  static constexpr std::int64_t kFollowingToleranceUs = 1'000'000;

  ReplayDriver(Capture capture, platform::Clock& clock, ReplayMatching matching,
               ReplayNotice notice = {});
  ~ReplayDriver() override;
  ReplayDriver(const ReplayDriver&) = delete;
  ReplayDriver& operator=(const ReplayDriver&) = delete;

  const Capture& Captured() const { return capture_; }
  ReplayMatching Matching() const { return matching_; }
  // Strict: the first call that differed, or nothing.
  const std::optional<ReplayDifference>& FirstDifference() const { return strict_.Difference(); }
  // Strict: the first difference, or, when every call so far matched, the
  // first captured call the program has not made. Nothing: the program made
  // exactly the captured calls.
  std::optional<ReplayDifference> Check() const { return strict_.Check(); }
  // The notice given when the replay left the capture, or nothing.
  const std::optional<std::string>& LeaveMessage() const { return leaveMessage_; }
  // Following, after leaving: the virtual box that answers now, or null.
  sim::SimDriver* Continuation();

  FT_STATUS CreateDeviceInfoList(std::uint32_t* numDevices) override;
  FT_STATUS GetDeviceInfoList(FT_Device_Info_Node* list, std::uint32_t* numDevices) override;
  FT_STATUS OpenEx(const char* serialNumber, std::uint32_t flags, FT_HANDLE* handle) override;
  FT_STATUS SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds) override;
  FT_STATUS SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) override;
  FT_STATUS SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength, std::uint8_t stopBits,
                                   std::uint8_t parity) override;
  FT_STATUS SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) override;
  FT_STATUS SetTimeouts(FT_HANDLE handle, std::uint32_t readMs, std::uint32_t writeMs) override;
  FT_STATUS GetQueueStatus(FT_HANDLE handle, std::uint32_t* rxBytes) override;
  FT_STATUS Read(FT_HANDLE handle, void* buffer, std::uint32_t toRead,
                 std::uint32_t* bytesRead) override;
  FT_STATUS Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                  std::uint32_t* bytesWritten) override;
  FT_STATUS Purge(FT_HANDLE handle, std::uint32_t mask) override;
  FT_STATUS Close(FT_HANDLE handle) override;
  FT_STATUS WaitForQueue(FT_HANDLE handle, std::uint32_t count, std::uint32_t timeoutMs,
                         std::uint32_t* rxBytes) override;

 private:
  // The captured call that answers `made`, after its captured duration; null
  // once the replay has left the capture.
  const DriverCall* Answer(const DriverCall& made);
  // What answers once the replay has left the capture.
  ftdi::FtDriver& Beyond() { return *beyond_; }
  void Leave(const DriverCall& made, std::int64_t replayUs);
  std::string FollowingLeaveText(const DriverCall& made, std::int64_t replayUs) const;
  // Keeps the handles the program holds, as the captured answers gave them.
  void Track(const DriverCall& captured);
  // Microseconds since the replay's first call.
  std::int64_t NowUs();

  Capture capture_;
  platform::Clock& clock_;
  const ReplayMatching matching_;
  ReplayNotice notice_;
  StrictMatching strict_;
  FollowingMatching following_;
  std::optional<std::int64_t> originCount_;
  FT_HANDLE firstFreeHandle_ = 1;
  std::map<FT_HANDLE, VirtualContinuation::OpenHandle> open_;
  std::unique_ptr<ftdi::FtDriver> beyond_;
  VirtualContinuation* continuation_ = nullptr;
  std::optional<std::string> leaveMessage_;
};

}  // namespace orvexa::capture
