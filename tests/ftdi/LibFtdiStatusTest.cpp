#include <gtest/gtest.h>
#include <libusb.h>

#include "ftdi/LibFtdiStatus.h"

namespace orvexa::ftdi {
namespace {

struct Mapping {
  LibFtdiCall call;
  int result;
  FT_STATUS status;
};

class LibFtdiStatusMapping : public ::testing::TestWithParam<Mapping> {};

TEST_P(LibFtdiStatusMapping, GivesTheFtStatusOfTheCallsResult) {
  EXPECT_EQ(StatusFromLibFtdi(GetParam().call, GetParam().result), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, LibFtdiStatusMapping,
    ::testing::Values(
        // Success and counts.
        Mapping{LibFtdiCall::SetBaudRate, 0, FT_OK}, Mapping{LibFtdiCall::ReadData, 62, FT_OK},
        // The same code means different things for different calls.
        Mapping{LibFtdiCall::SetBaudRate, -1, FT_INVALID_BAUD_RATE},
        Mapping{LibFtdiCall::SetLatencyTimer, -1, FT_INVALID_PARAMETER},
        Mapping{LibFtdiCall::SetBitMode, -1, FT_IO_ERROR},
        Mapping{LibFtdiCall::SetBaudRate, -3, FT_INVALID_HANDLE},
        Mapping{LibFtdiCall::OpenDev, -3, FT_DEVICE_NOT_OPENED},
        // Opening: a device held elsewhere is not opened; one the user may not
        // detach from the kernel's driver is one without access rights.
        Mapping{LibFtdiCall::OpenDev, -4, FT_DEVICE_NOT_OPENED},
        Mapping{LibFtdiCall::OpenDev, -8, FT_NO_ACCESS_RIGHTS},
        Mapping{LibFtdiCall::OpenDev, -5, FT_DEVICE_NOT_OPENED},
        Mapping{LibFtdiCall::OpenDev, -6, FT_DEVICE_NOT_OPENED},
        Mapping{LibFtdiCall::GetStrings, -4, FT_DEVICE_NOT_OPENED},
        Mapping{LibFtdiCall::GetStrings, -9, FT_IO_ERROR},
        // Transfers hand libusb's codes on; -666 is libftdi's "no device open".
        Mapping{LibFtdiCall::ReadData, LIBUSB_ERROR_NO_DEVICE, FT_IO_ERROR},
        Mapping{LibFtdiCall::ReadData, LIBUSB_ERROR_NO_MEM, FT_INSUFFICIENT_RESOURCES},
        Mapping{LibFtdiCall::ReadData, -666, FT_INVALID_HANDLE},
        Mapping{LibFtdiCall::WriteData, -1, FT_IO_ERROR},
        Mapping{LibFtdiCall::WriteData, -666, FT_INVALID_HANDLE},
        Mapping{LibFtdiCall::TciFlush, -1, FT_IO_ERROR},
        Mapping{LibFtdiCall::TcoFlush, -2, FT_INVALID_HANDLE},
        // A code no call documents is a failure all the same.
        Mapping{LibFtdiCall::SetLineProperty, -99, FT_IO_ERROR}));

TEST(LibusbStatusMapping, EveryErrorIsAFailure) {
  EXPECT_EQ(StatusFromLibusb(LIBUSB_SUCCESS), FT_OK);
  EXPECT_EQ(StatusFromLibusb(LIBUSB_ERROR_ACCESS), FT_DEVICE_NOT_OPENED);
  EXPECT_EQ(StatusFromLibusb(LIBUSB_ERROR_BUSY), FT_DEVICE_NOT_OPENED);
  EXPECT_EQ(StatusFromLibusb(LIBUSB_ERROR_NOT_FOUND), FT_DEVICE_NOT_FOUND);
  EXPECT_EQ(StatusFromLibusb(LIBUSB_ERROR_INVALID_PARAM), FT_INVALID_PARAMETER);
  EXPECT_EQ(StatusFromLibusb(LIBUSB_ERROR_TIMEOUT), FT_IO_ERROR);
  EXPECT_EQ(StatusFromLibusb(LIBUSB_ERROR_PIPE), FT_IO_ERROR);
  EXPECT_EQ(StatusFromLibusb(LIBUSB_ERROR_NOT_SUPPORTED), FT_OTHER_ERROR);
  EXPECT_EQ(StatusFromLibusb(LIBUSB_ERROR_OTHER), FT_OTHER_ERROR);
}

}  // namespace
}  // namespace orvexa::ftdi
