#pragma once

#include "ftdi/FtStatus.h"

namespace orvexa::ftdi {

// The libftdi1 calls whose failures the backend reports. Each call has its
// own negative codes, so a code means something only together with its call.
enum class LibFtdiCall {
  GetStrings,
  OpenDev,
  SetLatencyTimer,
  SetBitMode,
  SetLineProperty,
  SetBaudRate,
  ReadData,
  WriteData,
  TciFlush,
  TcoFlush,
  Close,
};

// libftdi's "USB device unavailable" of its transfer calls.
inline constexpr int kLibFtdiDeviceUnavailable = -666;

// The FT status code for what a libftdi1 call returned: FT_OK for zero and
// positive results.
FT_STATUS StatusFromLibFtdi(LibFtdiCall call, int result);

// The FT status code for a libusb error code met on an open device (a removed
// device fails its transfers as an I/O error, as the vendor's driver reports
// it).
FT_STATUS StatusFromLibusb(int error);

}  // namespace orvexa::ftdi
