#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureHeader.h"
#include "capture/CaptureWriter.h"
#include "capture/DriverCall.h"
#include "capture/SessionMemory.h"
#include "ftdi/FtDriver.h"
#include "platform/Clock.h"

namespace orvexa::capture {

// What a capture is written to and how far it may grow.
struct CaptureSettings {
  static constexpr std::uint64_t kDefaultSizeLimitBytes = std::uint64_t{100} << 20;

  std::filesystem::path file;
  CaptureHeader header;
  std::uint64_t sizeLimitBytes = kDefaultSizeLimitBytes;
  // Told once when the capture stops on its own, from the capture's writer
  // thread: a window hands the message to its own thread to show it.
  StopNotice notice;
};

// A driver over another one that records every call into a capture file
// while a capture runs, and passes every call on unchanged whether or not
// one runs: the arguments, the bytes and the results are the inner
// driver's, and the calling thread never waits for the file (see
// CaptureWriter). The times are read from the clock's high-resolution
// counter. Calls are expected one at a time, as the link makes them.
class CaptureDriver final : public ftdi::FtDriver {
 public:
  CaptureDriver(ftdi::FtDriver& inner, platform::Clock& clock);
  // Stops a capture that runs.
  ~CaptureDriver() override;
  CaptureDriver(const CaptureDriver&) = delete;
  CaptureDriver& operator=(const CaptureDriver&) = delete;

  // Starts a capture into a new file, after stopping one that runs. A
  // capture started in the middle of a session begins with what the link
  // last did (SessionMemory), at time 0. An empty text, or why the file
  // cannot be written.
  std::string Start(CaptureSettings settings);
  // Ends the capture: what is queued and the end line are written and the
  // file is closed. Nothing happens when none runs.
  void Stop();
  // Ends the capture as Stop() does, except that closing its file, which
  // waits for the disk, is left to the function returned, to be run once on
  // any thread: no call is captured after this returns. Empty when none runs.
  std::function<void()> StopLater();
  // Whether a capture runs and has not stopped on its own.
  bool Capturing() const;
  // Why the last capture stopped on its own, or nothing.
  std::optional<std::string> StopMessage() const;
  // Waits until every call so far is in the file (or dropped after a stop).
  void WaitUntilWritten();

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
  // Microseconds on the capture's clock since it started.
  std::int64_t NowUs();
  // A call about to be made: its kind and handle, its start time when a
  // capture runs.
  DriverCall Begin(CallKind kind, FT_HANDLE handle = 0);
  // The call made: its status and duration set, remembered, and queued for
  // the file when a capture runs.
  FT_STATUS Finish(DriverCall& call, FT_STATUS status);

  ftdi::FtDriver& inner_;
  platform::Clock& clock_;
  // The last device list the program fetched, for naming the box it opens.
  std::vector<DeviceEntry> lastList_;
  SessionMemory memory_;

  mutable std::mutex mutex_;
  std::unique_ptr<CaptureWriter> writer_;
  std::atomic<bool> capturing_{false};
  std::int64_t startCount_ = 0;
  std::uint64_t nextNumber_ = 1;
  std::optional<std::string> stopMessage_;
};

}  // namespace orvexa::capture
