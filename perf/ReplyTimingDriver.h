#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "ftdi/ForwardingDriver.h"

namespace orvexa::perf {

// Passes every call on and notes, for each command, how long its reply took
// as the link saw it: from the end of the command's write to the moment a
// wait or a read of the driver first had the bytes the link asked for.
class ReplyTimingDriver final : public ftdi::ForwardingDriver {
 public:
  using Steady = std::chrono::steady_clock;

  explicit ReplyTimingDriver(ftdi::FtDriver& inner) : ftdi::ForwardingDriver(inner) {}

  // Reply times in milliseconds by command ("V", "Y", "Z4", ...); a command
  // whose reply never came complete has none.
  const std::map<std::string, std::vector<double>>& ReplyTimes() const { return replyTimes_; }

  FT_STATUS Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                  std::uint32_t* bytesWritten) override;
  FT_STATUS WaitForQueue(FT_HANDLE handle, std::uint32_t count, std::uint32_t timeoutMs,
                         std::uint32_t* rxBytes) override;
  FT_STATUS Read(FT_HANDLE handle, void* buffer, std::uint32_t toRead,
                 std::uint32_t* bytesRead) override;

 private:
  void Arrived();

  std::map<std::string, std::vector<double>> replyTimes_;
  std::string awaited_;  // the command whose reply is awaited, or empty
  Steady::time_point sent_;
};

}  // namespace orvexa::perf
