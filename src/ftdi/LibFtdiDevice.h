#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ftdi/FtStatus.h"
#include "ftdi/ReceiveQueue.h"
#include "ftdi/UsbDeviceNode.h"

struct ftdi_context;

namespace orvexa::ftdi {

// One FTDI device opened through libftdi1. A reader thread owns every read of
// the device and keeps what arrives in a receive queue, because libftdi's read
// returns whatever one USB transfer brought (often nothing: an idle chip sends
// only its two status bytes once per latency period). So the queue status is
// known at once and a read waits for its bytes up to the read time-out, as
// with the vendor's driver. Writes and settings go from the caller's thread.
// Once the device is gone (or its transfers keep failing) every call fails
// with that status; a single failed transfer only loses what it carried.
class LibFtdiDevice {
 public:
  // Opens the attached device whose serial number, cut to the device list's
  // field, is `serialNumber`: it is found among the FTDI devices, its strings
  // are read and it is opened, which detaches the kernel's serial driver.
  static FT_STATUS Open(const std::string& serialNumber, std::unique_ptr<LibFtdiDevice>& device);

  ~LibFtdiDevice();
  LibFtdiDevice(const LibFtdiDevice&) = delete;
  LibFtdiDevice& operator=(const LibFtdiDevice&) = delete;

  const UsbFtdiDevice& Identity() const { return identity_; }

  FT_STATUS SetLatencyTimer(std::uint8_t milliseconds);
  FT_STATUS SetBitMode(std::uint8_t mask, std::uint8_t mode);
  FT_STATUS SetDataCharacteristics(std::uint8_t wordLength, std::uint8_t stopBits,
                                   std::uint8_t parity);
  FT_STATUS SetBaudRate(std::uint32_t baudRate);
  FT_STATUS SetTimeouts(std::uint32_t readMs, std::uint32_t writeMs);
  FT_STATUS GetQueueStatus(std::uint32_t* rxBytes);
  // Sleeps until the reader has queued `count` bytes, the time is up or the
  // device failed.
  FT_STATUS WaitForQueue(std::uint32_t count, std::uint32_t timeoutMs, std::uint32_t* rxBytes);
  FT_STATUS Read(void* buffer, std::uint32_t toRead, std::uint32_t* bytesRead);
  FT_STATUS Write(const void* buffer, std::uint32_t toWrite, std::uint32_t* bytesWritten);
  FT_STATUS Purge(std::uint32_t mask);
  // Stops the reader and gives the device back.
  FT_STATUS Close();

 private:
  LibFtdiDevice(ftdi_context* context, UsbFtdiDevice identity);

  void ReadUntilStopped();
  // The reader steps aside between two transfers while a purge waits.
  void WaitWhilePurgeWaits();
  FT_STATUS PurgeReceiveSide();
  void StopReader();

  ftdi_context* context_;
  UsbFtdiDevice identity_;
  ReceiveQueue received_;
  // Until the time-outs are set a read takes what waits: no call waits for
  // ever.
  std::atomic<std::uint32_t> readTimeoutMs_{0};

  // Held by the reader around each read of the device, so the receive purge
  // clears the chip, libftdi's buffer and the queue with no read half done.
  std::mutex transferMutex_;
  std::mutex turnMutex_;
  std::condition_variable turnFree_;
  int purgesWaiting_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread reader_;
};

}  // namespace orvexa::ftdi
