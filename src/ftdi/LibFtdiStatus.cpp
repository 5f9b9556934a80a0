#include "ftdi/LibFtdiStatus.h"

#include <libusb.h>

#include <array>

namespace orvexa::ftdi {

namespace {

struct CodeMeaning {
  LibFtdiCall call;
  int code;
  FT_STATUS status;
};

// The codes each call documents; anything else is the call's default below.
constexpr std::array kMeanings = {
    CodeMeaning{LibFtdiCall::GetStrings, -1, FT_INVALID_PARAMETER},
    CodeMeaning{LibFtdiCall::GetStrings, -4, FT_DEVICE_NOT_OPENED},  // no access to the device
    CodeMeaning{LibFtdiCall::OpenDev, -3, FT_DEVICE_NOT_OPENED},     // configuration refused
    CodeMeaning{LibFtdiCall::OpenDev, -4, FT_DEVICE_NOT_OPENED},     // libusb could not open it
    CodeMeaning{LibFtdiCall::OpenDev, -5, FT_DEVICE_NOT_OPENED},     // claimed by someone else
    CodeMeaning{LibFtdiCall::OpenDev, -8, FT_NO_ACCESS_RIGHTS},      // permissions
    CodeMeaning{LibFtdiCall::OpenDev, -11, FT_DEVICE_NOT_OPENED},    // kernel driver kept it
    CodeMeaning{LibFtdiCall::SetLatencyTimer, -1, FT_INVALID_PARAMETER},  // out of range
    CodeMeaning{LibFtdiCall::SetLatencyTimer, -3, FT_INVALID_HANDLE},
    CodeMeaning{LibFtdiCall::SetBitMode, -2, FT_INVALID_HANDLE},
    CodeMeaning{LibFtdiCall::SetLineProperty, -2, FT_INVALID_HANDLE},
    CodeMeaning{LibFtdiCall::SetBaudRate, -1, FT_INVALID_BAUD_RATE},
    CodeMeaning{LibFtdiCall::SetBaudRate, -3, FT_INVALID_HANDLE},
    CodeMeaning{LibFtdiCall::TciFlush, -2, FT_INVALID_HANDLE},
    CodeMeaning{LibFtdiCall::TcoFlush, -2, FT_INVALID_HANDLE},
    CodeMeaning{LibFtdiCall::Close, -3, FT_INVALID_HANDLE},
};

}  // namespace

FT_STATUS StatusFromLibFtdi(LibFtdiCall call, int result) {
  if (result >= 0) {
    return FT_OK;
  }
  if (call == LibFtdiCall::ReadData || call == LibFtdiCall::WriteData) {
    // The transfer calls hand libusb's own code on.
    return result == kLibFtdiDeviceUnavailable ? FT_INVALID_HANDLE : StatusFromLibusb(result);
  }
  for (const CodeMeaning& meaning : kMeanings) {
    if (meaning.call == call && meaning.code == result) {
      return meaning.status;
    }
  }
  // Every other failure is the device not answering as asked.
  return call == LibFtdiCall::OpenDev ? FT_DEVICE_NOT_OPENED : FT_IO_ERROR;
}

FT_STATUS StatusFromLibusb(int error) {
  switch (error) {
    case LIBUSB_SUCCESS:
      return FT_OK;
    case LIBUSB_ERROR_IO:
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_TIMEOUT:
    case LIBUSB_ERROR_PIPE:
    case LIBUSB_ERROR_OVERFLOW:
    case LIBUSB_ERROR_INTERRUPTED:
      return FT_IO_ERROR;
    case LIBUSB_ERROR_INVALID_PARAM:
      return FT_INVALID_PARAMETER;
    case LIBUSB_ERROR_ACCESS:
    case LIBUSB_ERROR_BUSY:
      return FT_DEVICE_NOT_OPENED;
    case LIBUSB_ERROR_NOT_FOUND:
      return FT_DEVICE_NOT_FOUND;
    case LIBUSB_ERROR_NO_MEM:
      return FT_INSUFFICIENT_RESOURCES;
    default:
      return FT_OTHER_ERROR;
  }
}

}  // namespace orvexa::ftdi
