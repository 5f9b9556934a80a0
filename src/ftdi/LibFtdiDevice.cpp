#include "ftdi/LibFtdiDevice.h"

#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "ftdi/FtDeviceInfoNode.h"
#include "ftdi/LibFtdiDeviceList.h"
#include "ftdi/LibFtdiStatus.h"

namespace orvexa::ftdi {

namespace {

// A reader's transfer that gets nothing at all (not even the status bytes a
// working chip sends every latency period) ends after this long, so that a
// close never waits for long.
constexpr int kReaderTransferTimeoutMs = 1000;
// libftdi's transfers are at most this long; what one brings fits.
constexpr std::size_t kReadChunk = 16384;
// Transfers that fail one after the other before the device counts as
// broken; a single one (a disturbed bus) only loses what it carried.
constexpr int kFailedTransfersInARow = 3;

// ftdi_usb_open_dev's code for "libusb could not open the device", which
// does not tell why.
constexpr int kLibusbOpenFailed = -4;

bool LacksAccessRights(libusb_device* device) {
  libusb_device_handle* handle = nullptr;
  const int opened = libusb_open(device, &handle);
  if (opened == LIBUSB_SUCCESS) {
    libusb_close(handle);
  }
  return opened == LIBUSB_ERROR_ACCESS;
}

// The serial number as the device list shows it: cut to its field.
std::string ListedSerial(const std::string& serial) {
  return serial.substr(0, sizeof(FT_Device_Info_Node::SerialNumber));
}

}  // namespace

FT_STATUS LibFtdiDevice::Open(const std::string& serialNumber,
                              std::unique_ptr<LibFtdiDevice>& device) {
  ftdi_context* context = ftdi_new();
  if (context == nullptr) {
    return FT_DEVICE_NOT_FOUND;  // no USB access at all
  }
  FT_STATUS status = FT_DEVICE_NOT_FOUND;
  {
    const LibFtdiDeviceList list(context);
    if (list.Status() != FT_OK) {
      status = list.Status();
    }
    for (libusb_device* candidate : list.Devices()) {
      UsbFtdiDevice identity = DescribeUsbDevice(candidate);
      if (ReadDeviceStrings(context, candidate, identity) != FT_OK ||
          ListedSerial(identity.serialNumber) != serialNumber) {
        continue;
      }
      const int opened = ftdi_usb_open_dev(context, candidate);
      if (opened < 0) {
        status = opened == kLibusbOpenFailed && LacksAccessRights(candidate)
                     ? FT_NO_ACCESS_RIGHTS
                     : StatusFromLibFtdi(LibFtdiCall::OpenDev, opened);
        break;
      }
      device.reset(new LibFtdiDevice(context, std::move(identity)));
      return FT_OK;
    }
  }
  ftdi_free(context);
  return status;
}

LibFtdiDevice::LibFtdiDevice(ftdi_context* context, UsbFtdiDevice identity)
    : context_(context), identity_(std::move(identity)) {
  context_->usb_read_timeout = kReaderTransferTimeoutMs;
  reader_ = std::thread([this] { ReadUntilStopped(); });
}

LibFtdiDevice::~LibFtdiDevice() {
  Close();
}

void LibFtdiDevice::ReadUntilStopped() {
  std::vector<unsigned char> chunk(kReadChunk);
  int failedInARow = 0;
  while (!stopping_) {
    WaitWhilePurgeWaits();
    std::lock_guard transfer(transferMutex_);
    if (stopping_) {
      break;
    }
    // Asking for one byte returns as soon as a transfer brought data; the rest
    // of that transfer stays in libftdi's buffer and is taken right after.
    int got = ftdi_read_data(context_, chunk.data(), 1);
    if (got == LIBUSB_ERROR_TIMEOUT || got == LIBUSB_ERROR_INTERRUPTED) {
      continue;
    }
    if (got < 0) {
      const bool gone = got == LIBUSB_ERROR_NO_DEVICE || got == kLibFtdiDeviceUnavailable;
      if (gone || ++failedInARow >= kFailedTransfersInARow) {
        received_.Fail(StatusFromLibFtdi(LibFtdiCall::ReadData, got));
        return;
      }
      continue;
    }
    failedInARow = 0;
    const auto rest =
        static_cast<int>(std::min<std::size_t>(context_->readbuffer_remaining, chunk.size() - 1));
    if (got == 1 && rest > 0) {
      const int more = ftdi_read_data(context_, chunk.data() + 1, rest);
      got += std::max(more, 0);
    }
    if (got > 0) {
      received_.Append(chunk.data(), static_cast<std::size_t>(got));
    }
  }
}

void LibFtdiDevice::WaitWhilePurgeWaits() {
  std::unique_lock turn(turnMutex_);
  turnFree_.wait(turn, [this] { return purgesWaiting_ == 0 || stopping_; });
}

FT_STATUS LibFtdiDevice::PurgeReceiveSide() {
  {
    std::lock_guard turn(turnMutex_);
    ++purgesWaiting_;
  }
  std::lock_guard transfer(transferMutex_);
  {
    std::lock_guard turn(turnMutex_);
    --purgesWaiting_;
  }
  turnFree_.notify_all();
  // The chip's receive buffer, libftdi's buffer and the queue, with no read
  // in between.
  const int result = ftdi_tciflush(context_);
  received_.Clear();
  return StatusFromLibFtdi(LibFtdiCall::TciFlush, result);
}

void LibFtdiDevice::StopReader() {
  stopping_ = true;
  turnFree_.notify_all();
  if (reader_.joinable()) {
    reader_.join();
  }
}

FT_STATUS LibFtdiDevice::SetLatencyTimer(std::uint8_t milliseconds) {
  if (const FT_STATUS failure = received_.Failure(); failure != FT_OK) {
    return failure;
  }
  return StatusFromLibFtdi(LibFtdiCall::SetLatencyTimer,
                           ftdi_set_latency_timer(context_, milliseconds));
}

FT_STATUS LibFtdiDevice::SetBitMode(std::uint8_t mask, std::uint8_t mode) {
  if (const FT_STATUS failure = received_.Failure(); failure != FT_OK) {
    return failure;
  }
  // The vendor's mode codes and libftdi's are the same numbers.
  return StatusFromLibFtdi(LibFtdiCall::SetBitMode, ftdi_set_bitmode(context_, mask, mode));
}

FT_STATUS LibFtdiDevice::SetDataCharacteristics(std::uint8_t wordLength, std::uint8_t stopBits,
                                                std::uint8_t parity) {
  if (const FT_STATUS failure = received_.Failure(); failure != FT_OK) {
    return failure;
  }
  // The vendor's codes: 7 or 8 data bits; stop bits 0 (one), 1 (one and a
  // half), 2 (two); parity 0 none to 4 space. libftdi numbers them the same.
  if ((wordLength != 7 && wordLength != 8) || stopBits > 2 || parity > 4) {
    return FT_INVALID_PARAMETER;
  }
  return StatusFromLibFtdi(LibFtdiCall::SetLineProperty,
                           ftdi_set_line_property(context_, static_cast<ftdi_bits_type>(wordLength),
                                                  static_cast<ftdi_stopbits_type>(stopBits),
                                                  static_cast<ftdi_parity_type>(parity)));
}

FT_STATUS LibFtdiDevice::SetBaudRate(std::uint32_t baudRate) {
  if (const FT_STATUS failure = received_.Failure(); failure != FT_OK) {
    return failure;
  }
  if (baudRate == 0 || baudRate > INT_MAX) {
    return FT_INVALID_BAUD_RATE;
  }
  return StatusFromLibFtdi(LibFtdiCall::SetBaudRate,
                           ftdi_set_baudrate(context_, static_cast<int>(baudRate)));
}

FT_STATUS LibFtdiDevice::SetTimeouts(std::uint32_t readMs, std::uint32_t writeMs) {
  if (const FT_STATUS failure = received_.Failure(); failure != FT_OK) {
    return failure;
  }
  readTimeoutMs_ = readMs;
  // libusb takes 0 as "for ever": a write time-out of 0 keeps libftdi's own.
  if (writeMs != 0) {
    context_->usb_write_timeout = static_cast<int>(std::min<std::uint32_t>(writeMs, INT_MAX));
  }
  return FT_OK;
}

FT_STATUS LibFtdiDevice::GetQueueStatus(std::uint32_t* rxBytes) {
  if (rxBytes == nullptr) {
    return FT_INVALID_PARAMETER;
  }
  if (const FT_STATUS failure = received_.Failure(); failure != FT_OK) {
    return failure;
  }
  *rxBytes = static_cast<std::uint32_t>(received_.Size());
  return FT_OK;
}

FT_STATUS LibFtdiDevice::WaitForQueue(std::uint32_t count, std::uint32_t timeoutMs,
                                      std::uint32_t* rxBytes) {
  if (rxBytes == nullptr) {
    return FT_INVALID_PARAMETER;
  }
  *rxBytes = static_cast<std::uint32_t>(received_.WaitFor(count, timeoutMs));
  return received_.Failure();
}

FT_STATUS LibFtdiDevice::Read(void* buffer, std::uint32_t toRead, std::uint32_t* bytesRead) {
  if (bytesRead == nullptr || (buffer == nullptr && toRead > 0)) {
    return FT_INVALID_PARAMETER;
  }
  *bytesRead = 0;
  if (const FT_STATUS failure = received_.Failure(); failure != FT_OK || toRead == 0) {
    return failure;
  }
  *bytesRead = static_cast<std::uint32_t>(
      received_.Take(static_cast<std::uint8_t*>(buffer), toRead, readTimeoutMs_));
  // A short count is a time-out, unless the device went away meanwhile.
  return *bytesRead < toRead ? received_.Failure() : FT_OK;
}

FT_STATUS LibFtdiDevice::Write(const void* buffer, std::uint32_t toWrite,
                               std::uint32_t* bytesWritten) {
  if (bytesWritten == nullptr || (buffer == nullptr && toWrite > 0)) {
    return FT_INVALID_PARAMETER;
  }
  *bytesWritten = 0;
  if (const FT_STATUS failure = received_.Failure(); failure != FT_OK) {
    return failure;
  }
  if (toWrite == 0) {
    return FT_OK;
  }
  const int written = ftdi_write_data(context_, static_cast<const unsigned char*>(buffer),
                                      static_cast<int>(std::min<std::uint32_t>(toWrite, INT_MAX)));
  if (written < 0) {
    return StatusFromLibFtdi(LibFtdiCall::WriteData, written);
  }
  *bytesWritten = static_cast<std::uint32_t>(written);
  return FT_OK;
}

FT_STATUS LibFtdiDevice::Purge(std::uint32_t mask) {
  if (const FT_STATUS failure = received_.Failure(); failure != FT_OK) {
    return failure;
  }
  FT_STATUS status = FT_OK;
  if (mask & FT_PURGE_RX) {
    status = PurgeReceiveSide();
  }
  if (mask & FT_PURGE_TX) {
    const FT_STATUS transmit = StatusFromLibFtdi(LibFtdiCall::TcoFlush, ftdi_tcoflush(context_));
    status = status != FT_OK ? status : transmit;
  }
  return status;
}

FT_STATUS LibFtdiDevice::Close() {
  if (context_ == nullptr) {
    return FT_INVALID_HANDLE;
  }
  StopReader();
  const bool lost = received_.Failure() != FT_OK;
  const int result = ftdi_usb_close(context_);
  ftdi_free(context_);
  context_ = nullptr;
  // A removed device is given back without complaint, as the vendor's driver
  // does.
  return lost ? FT_OK : StatusFromLibFtdi(LibFtdiCall::Close, result);
}

}  // namespace orvexa::ftdi
