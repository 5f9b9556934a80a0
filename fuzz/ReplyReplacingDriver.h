#pragma once

#include <cstdint>
#include <vector>

#include "ByteStream.h"
#include "Clock.h"
#include "FtDriver.h"
#include "SimDriver.h"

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
class ReplyReplacingDriver final : public FtDriver {
 public:
  ReplyReplacingDriver(sim::SimDriver& inner, Clock& clock, ByteStream& replies)
      : inner_(inner), clock_(clock), replies_(replies) {}

  // The commands since the last ForgetExchanges, in order.
  const std::vector<Exchange>& Exchanges() const { return exchanges_; }
  void ForgetExchanges() { exchanges_.clear(); }
  // Prints every exchange as it happens.
  void SetTracing(bool on) { tracing_ = on; }
  bool Tracing() const { return tracing_; }

  FT_STATUS CreateDeviceInfoList(std::uint32_t* numDevices) override {
    return inner_.CreateDeviceInfoList(numDevices);
  }
  FT_STATUS GetDeviceInfoList(FT_Device_Info_Node* list, std::uint32_t* numDevices) override {
    return inner_.GetDeviceInfoList(list, numDevices);
  }
  FT_STATUS OpenEx(const char* serialNumber, std::uint32_t flags, FT_HANDLE* handle) override {
    return inner_.OpenEx(serialNumber, flags, handle);
  }
  FT_STATUS SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds) override {
    return inner_.SetLatencyTimer(handle, milliseconds);
  }
  FT_STATUS SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) override {
    return inner_.SetBitMode(handle, mask, mode);
  }
  FT_STATUS SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength, std::uint8_t stopBits,
                                   std::uint8_t parity) override {
    return inner_.SetDataCharacteristics(handle, wordLength, stopBits, parity);
  }
  FT_STATUS SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) override {
    return inner_.SetBaudRate(handle, baudRate);
  }
  FT_STATUS SetTimeouts(FT_HANDLE handle, std::uint32_t readMs, std::uint32_t writeMs) override {
    return inner_.SetTimeouts(handle, readMs, writeMs);
  }
  FT_STATUS GetQueueStatus(FT_HANDLE handle, std::uint32_t* rxBytes) override {
    return inner_.GetQueueStatus(handle, rxBytes);
  }
  FT_STATUS Read(FT_HANDLE handle, void* buffer, std::uint32_t toRead,
                 std::uint32_t* bytesRead) override {
    return inner_.Read(handle, buffer, toRead, bytesRead);
  }
  FT_STATUS Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                  std::uint32_t* bytesWritten) override;
  FT_STATUS Purge(FT_HANDLE handle, std::uint32_t mask) override {
    return inner_.Purge(handle, mask);
  }
  FT_STATUS Close(FT_HANDLE handle) override { return inner_.Close(handle); }

 private:
  // What waits after the command: the reply the input chooses.
  std::vector<std::uint8_t> NextQueue(sim::VirtualBox& box);

  sim::SimDriver& inner_;
  Clock& clock_;
  ByteStream& replies_;
  std::vector<Exchange> exchanges_;
  bool tracing_ = false;
};

}  // namespace orvexa::fuzz
